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
// A hand-edited modifier byte with a bit no modifier key has. Registering the
// rest would widen the combination, down to taking the bare key from every
// other program.
const std::string kUnknownModifier = std::string("Error registering Hotkey!") + "\r" +
                                     "The settings file gives it modifier keys that do not exist.";

}  // namespace

HotKeys::HotKeys(Platform& platform, Channel& left, Channel& right)
    : platform_(platform), left_(left), right_(right) {
  platform_.SetHotKeyHandler([this](int id) { Pressed(id); });
}

HotKeys::~HotKeys() {
  Unregister();
  platform_.SetHotKeyHandler(nullptr);
}

void HotKeys::Register() {
  if (registered_) platform_.ShowMessage(kAlreadyLoaded, kAppTitle, MessageIcon::None);
  RegisterOne(left_);
  RegisterOne(right_);
  registered_ = true;
}

void HotKeys::RegisterOne(const Channel& channel) {
  const HotKeySetting& key = channel.hot_key;
  if (!key.wanted) return;
  // A switched-on channel whose row is no key (or no row at all) gets no hot
  // key; a player must hear of it rather than press a key that does nothing.
  if (!key.key_code) {
    platform_.ShowMessage(kKeyNotAvailable, kAppTitle, MessageIcon::None);
    return;
  }
  if (key.modifiers & ~kKnownModifiers) {
    platform_.ShowMessage(kUnknownModifier, kAppTitle, MessageIcon::None);
    return;
  }
  HotKeyResult result =
      platform_.RegisterHotKey(channel.traits.hot_key_id, key.modifiers, *key.key_code);
  switch (result) {
    case HotKeyResult::Registered:
      break;
    case HotKeyResult::Taken:
      platform_.ShowMessage(kRegisterError, kAppTitle, MessageIcon::None);
      break;
    case HotKeyResult::NotAvailable:
      platform_.ShowMessage(kKeyNotAvailable, kAppTitle, MessageIcon::None);
      break;
  }
}

void HotKeys::Unregister() {
  if (!registered_) return;
  platform_.UnregisterHotKey(left_.traits.hot_key_id);
  platform_.UnregisterHotKey(right_.traits.hot_key_id);
  registered_ = false;
}

void HotKeys::Pressed(int id) {
  if (!on_press) return;
  if (id == left_.traits.hot_key_id) on_press(left_);
  else if (id == right_.traits.hot_key_id) on_press(right_);
}

}  // namespace pulsator
