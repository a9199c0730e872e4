// The tool's keys (virtual-key codes) and X key symbols, both ways. Plain
// numbers only, so that Qt code may use it without the Xlib headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/virtual_key.h"

namespace pulsator::x11 {

using KeySymbol = unsigned long;  // an X KeySym

struct KeyBinding {
  // The symbols whose keys count as this virtual key (main and keypad Enter,
  // left and right Shift, ...); empty when the key has no X counterpart.
  std::vector<KeySymbol> symbols;
  // Keypad digits and the decimal point are those keys only with NumLock on;
  // with it off the same keys are the cursor keys.
  bool needs_num_lock = false;
};

KeyBinding BindingForVirtualKey(VirtualKey virtual_key);

// The XKB name of the key's first symbol ("F8", "a", "KP_0"), as desktops
// name keys in their shortcut texts; none where the key has no X symbol.
std::optional<std::string> XkbNameOf(VirtualKey virtual_key);

// The virtual key of a symbol (letters in either case); NoKey when none.
VirtualKey VirtualKeyForSymbol(KeySymbol symbol);

// The virtual key a key event carries, from the key's unshifted symbol and
// the symbol the event produced: keypad keys follow NumLock, every other key
// is named by its unshifted symbol so that Shift+1 still reads as "1".
VirtualKey VirtualKeyForKeyEvent(KeySymbol unshifted, KeySymbol produced);
// The same for a key with several layout groups: `unshifted` holds its
// unshifted symbol per group, the current group first; the first that names a
// key of the key table names it (a Cyrillic layout's key still reads as the
// Latin letter of its other group).
VirtualKey VirtualKeyForKeyEvent(const std::vector<KeySymbol>& unshifted, KeySymbol produced);

}  // namespace pulsator::x11
