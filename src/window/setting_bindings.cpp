#include "window/setting_bindings.h"

#include <array>
#include <cstdlib>
#include <stdexcept>

#include "settings/setting_numbers.h"
#include "window/main_window.h"

namespace pulsator {
namespace {

using W = MainWindow;
using Text = const std::string&;
using Saved = std::optional<std::string>;

std::string Number(int value) { return std::to_string(value); }

// "0" means the channel is on; anything else off.
void ApplyDisabled(Channel& c, Text v) { c.enable_box.SetValue(v != "0" ? 0 : 1); }
Saved TakeDisabled(const Channel& c) { return Number(std::abs(c.enable_box.Value() - 1)); }

void ApplyKeyRow(Channel& c, Text v) {
  if (auto row = SettingToInt16(v)) c.key_list.SetListIndex(*row);
}
void ApplyHold(Channel& c, Text v) {
  if (auto value = SettingToInt16(v)) c.hold_box.SetValue(*value);
}
void ApplyInterval(Channel& c, Text v) {
  if (auto ms = SettingToInt16(v)) c.interval_slider.SetValue(*ms);
}
// A text that is no byte names no combination: registering the key with
// the modifiers it had before would take a wider one than the file asks for.
void ApplyModifiers(Channel& c, Text v) {
  HotKeySetting& key = c.hot_key;
  if (auto flags = SettingToByte(v)) {
    key.modifiers = *flags;
    key.unreadable_modifiers.reset();
  } else {
    key.unreadable_modifiers = v;
  }
}
Saved TakeModifiers(const Channel& c) {
  if (c.hot_key.unreadable_modifiers) return *c.hot_key.unreadable_modifiers;
  return Number(c.hot_key.modifiers);
}

// In Setting's order.
const std::array<SettingBinding, kSettingCount> kBindings = {{
    {Setting::DisabledRight, [](W& w, Text v) { ApplyDisabled(w.right, v); },
     [](const W& w) { return TakeDisabled(w.right); }},
    {Setting::ButtonNr, [](W& w, Text v) { ApplyKeyRow(w.left, v); },
     [](const W& w) -> Saved { return Number(w.left.key_list.ListIndex()); }},
    {Setting::RightButtonNr, [](W& w, Text v) { ApplyKeyRow(w.right, v); },
     [](const W& w) -> Saved { return Number(w.right.key_list.ListIndex()); }},
    {Setting::RightButtonHold, [](W& w, Text v) { ApplyHold(w.right, v); },
     [](const W& w) -> Saved { return Number(w.right.hold_box.Value()); }},
    {Setting::LeftButtonHold, [](W& w, Text v) { ApplyHold(w.left, v); },
     [](const W& w) -> Saved { return Number(w.left.hold_box.Value()); }},
    // Only start-up fills it in; Save leaves it alone.
    {Setting::KeyBoardButtonNr,
     [](W& w, Text v) {
       if (auto row = SettingToInt16(v)) w.game_key_list.SetListIndex(*row);
     },
     [](const W&) -> Saved { return std::nullopt; }},
    {Setting::IntervalLeft, [](W& w, Text v) { ApplyInterval(w.left, v); },
     [](const W& w) -> Saved { return Number(w.left.interval_slider.Value()); }},
    {Setting::IntervalRight, [](W& w, Text v) { ApplyInterval(w.right, v); },
     [](const W& w) -> Saved { return Number(w.right.interval_slider.Value()); }},
    // Checked only by exactly "1"; anything else leaves the box as it is.
    {Setting::Beep,
     [](W& w, Text v) {
       if (v == "1") w.sound_box.SetValue(1);
     },
     [](const W& w) -> Saved { return Number(w.sound_box.Value()); }},
    // Checked by anything but "0"; "0" leaves the box as it is.
    {Setting::Minimized,
     [](W& w, Text v) {
       if (v != "0") w.start_minimized_box.SetValue(1);
     },
     [](const W& w) -> Saved { return Number(w.start_minimized_box.Value()); }},
    {Setting::DisabledLeft, [](W& w, Text v) { ApplyDisabled(w.left, v); },
     [](const W& w) { return TakeDisabled(w.left); }},
    {Setting::LeftButtonSpecialKey, [](W& w, Text v) { ApplyModifiers(w.left, v); },
     [](const W& w) { return TakeModifiers(w.left); }},
    {Setting::LeftButtonSpecialKeyDesc, [](W& w, Text v) { w.left.hot_key.prefix = v; },
     [](const W& w) -> Saved { return w.left.hot_key.prefix; }},
    {Setting::RightButtonSpecialKey, [](W& w, Text v) { ApplyModifiers(w.right, v); },
     [](const W& w) { return TakeModifiers(w.right); }},
    {Setting::RightButtonSpecialKeyDesc, [](W& w, Text v) { w.right.hot_key.prefix = v; },
     [](const W& w) -> Saved { return w.right.hot_key.prefix; }},
}};

}  // namespace

const SettingBinding& BindingOf(Setting setting) {
  const SettingBinding& binding = kBindings.at(static_cast<std::size_t>(setting));
  if (binding.id != setting) throw std::logic_error("setting bindings out of order");
  return binding;
}

}  // namespace pulsator
