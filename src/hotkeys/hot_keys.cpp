#include "hotkeys/hot_keys.h"

#include <string>

#include "core/product.h"

namespace pulsator {
namespace {

const std::string kAlreadyLoaded = "Hotkey already loaded.. Error?";
const std::string kRegisterError =
    std::string("Error registering Hotkey!") + "\r" + "Have you started the program twice?";
// A key the keyboard cannot produce: no other program is to blame.
const std::string kKeyNotAvailable =
    std::string("Error registering Hotkey!") + "\r" + "This key is not available on this keyboard.";
// A hand-edited key row that is no key (no such row, or the hot-key message's
// row): the file is to blame, not the keyboard.
const std::string kNoUsableKey = std::string("Error registering Hotkey!") + "\r" +
                                 "The settings file names no usable key for it.";
// A hand-edited modifier byte with a bit no modifier key has, or a text that
// is no byte at all. Registering the rest would widen the combination, down
// to taking the bare key from every other program.
const std::string kUnknownModifier = std::string("Error registering Hotkey!") + "\r" +
                                     "The settings file gives it modifier keys that do not exist.";

}  // namespace

HotKeys::HotKeys(GlobalHotKeys& system_keys, Desktop& desktop, Channel& left, Channel& right)
    : system_keys_(system_keys), desktop_(desktop), left_(left), right_(right) {
  system_keys_.SetPressHandler([this](int id) { Pressed(id); });
}

HotKeys::~HotKeys() {
  Unregister();
  system_keys_.SetPressHandler(nullptr);
}

void HotKeys::Register() {
  if (registered_) desktop_.ShowMessage(kAlreadyLoaded, kAppTitle, MessageIcon::None);
  RegisterOne(left_);
  RegisterOne(right_);
  registered_ = true;
}

void HotKeys::RegisterOne(Channel& channel) {
  const HotKeySetting& key = channel.hot_key;
  if (!key.wanted) return;
  // A switched-on channel whose row is no key (or no row at all) gets no hot
  // key; a player must hear of it rather than press a key that does nothing.
  if (!key.key_code) {
    desktop_.ShowMessage(kNoUsableKey, kAppTitle, MessageIcon::None);
    return;
  }
  if (key.unreadable_modifiers || (key.modifiers & ~kKnownModifiers)) {
    desktop_.ShowMessage(kUnknownModifier, kAppTitle, MessageIcon::None);
    return;
  }
  HotKeyResult result =
      system_keys_.Register(channel.traits.hot_key_id, key.modifiers, *key.key_code);
  switch (result) {
    case HotKeyResult::Registered:
      channel.ShowChangedTrigger(system_keys_.ChangedTrigger(channel.traits.hot_key_id));
      break;
    case HotKeyResult::Taken:
      desktop_.ShowMessage(kRegisterError, kAppTitle, MessageIcon::None);
      break;
    case HotKeyResult::NotAvailable:
      desktop_.ShowMessage(kKeyNotAvailable, kAppTitle, MessageIcon::None);
      break;
  }
}

void HotKeys::ShowChangedTriggers() {
  if (!registered_) return;
  for (Channel* channel : {&left_, &right_})
    if (channel->hot_key.wanted) channel->ShowChangedTrigger(system_keys_.ChangedTrigger(channel->traits.hot_key_id));
}

void HotKeys::Unregister() {
  if (!registered_) return;
  system_keys_.Unregister(left_.traits.hot_key_id);
  system_keys_.Unregister(right_.traits.hot_key_id);
  registered_ = false;
}

void HotKeys::Pressed(int id) {
  if (!on_press) return;
  if (id == left_.traits.hot_key_id) on_press(left_);
  else if (id == right_.traits.hot_key_id) on_press(right_);
}

}  // namespace pulsator
