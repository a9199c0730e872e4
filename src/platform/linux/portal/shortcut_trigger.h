// A hot key (modifier flags and a key-table code) as a portal shortcut
// trigger: modifiers and the key's XKB symbol name joined by "+", as the
// portals write shortcut triggers ("CTRL+SHIFT+F8").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/virtual_key.h"

namespace pulsator::portal {

// None when the key has no symbol a keyboard could produce.
std::optional<std::string> TriggerFor(std::uint8_t modifiers, VirtualKey key_code);

// Whether the desktop's description of what fires a shortcut ("Ctrl+Shift+A",
// "F12") names another combination than the asked trigger, both read as key
// sequences. False where either cannot be read: a key only the desktop can
// name is taken to be the asked one.
bool NamesAnotherCombination(const std::string& asked_trigger, const std::string& description);

}  // namespace pulsator::portal
