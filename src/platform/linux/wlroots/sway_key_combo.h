// A hot key (modifier flags and a key-table code) as sway's `bindsym` names
// it: sway's modifier names and the key's XKB symbol name joined by "+"
// ("Ctrl+Shift+a", "F8").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/virtual_key.h"

namespace pulsator::wlroots {

// None when the key has no symbol a keyboard could produce, or the flags
// name a modifier that does not exist.
std::optional<std::string> SwayComboFor(std::uint8_t modifiers, VirtualKey key_code);

}  // namespace pulsator::wlroots
