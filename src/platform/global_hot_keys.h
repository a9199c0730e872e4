// System-wide hot keys: the role the hot-key subsystem uses.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace pulsator {

class GlobalHotKeys {
 public:
  virtual ~GlobalHotKeys() = default;
  // Where presses go: the id of the hot key pressed. Each physical press
  // arrives once; a held key's repeat does not.
  virtual void SetPressHandler(std::function<void(int id)> on_press) = 0;
  // Modifier flags and a Windows virtual-key code (the key table's codes).
  // An id holds one key at a time.
  virtual HotKeyResult Register(int id, std::uint8_t modifiers, std::uint32_t key_code) = 0;
  virtual void Unregister(int id) = 0;
};

}  // namespace pulsator
