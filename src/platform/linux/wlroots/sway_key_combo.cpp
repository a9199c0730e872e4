#include "platform/linux/wlroots/sway_key_combo.h"

#include "platform/global_hot_keys.h"
#include "platform/linux/x11/x11_keymap.h"

namespace pulsator::wlroots {

std::optional<std::string> SwayComboFor(std::uint8_t modifiers, VirtualKey key_code) {
  if (modifiers & ~kKnownModifiers) return std::nullopt;
  // sway reads XKB's key names.
  const std::optional<std::string> name = x11::XkbNameOf(key_code);
  if (!name) return std::nullopt;
  std::string combo;
  if (modifiers & kModWin) combo += "Mod4+";
  if (modifiers & kModControl) combo += "Ctrl+";
  if (modifiers & kModAlt) combo += "Mod1+";
  if (modifiers & kModShift) combo += "Shift+";
  return combo + *name;
}

}  // namespace pulsator::wlroots
