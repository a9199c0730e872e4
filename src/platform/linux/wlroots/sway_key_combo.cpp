// Our headers first: Xlib's macros (None, Bool, ...) would clash with them.
#include "platform/linux/wlroots/sway_key_combo.h"
#include "platform/global_hot_keys.h"
#include "platform/linux/x11/x11_keymap.h"

#include <X11/Xlib.h>

namespace pulsator::wlroots {

std::optional<std::string> SwayComboFor(std::uint8_t modifiers, VirtualKey key_code) {
  if (modifiers & ~kKnownModifiers) return std::nullopt;
  const x11::KeyBinding binding = x11::BindingForVirtualKey(key_code);
  if (binding.symbols.empty()) return std::nullopt;
  // The X symbol names are XKB's, which sway reads.
  const char* name = XKeysymToString(binding.symbols.front());
  if (!name) return std::nullopt;
  std::string combo;
  if (modifiers & kModWin) combo += "Mod4+";
  if (modifiers & kModControl) combo += "Ctrl+";
  if (modifiers & kModAlt) combo += "Mod1+";
  if (modifiers & kModShift) combo += "Shift+";
  return combo + name;
}

}  // namespace pulsator::wlroots
