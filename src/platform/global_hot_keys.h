// System-wide hot keys: a key combination that reaches the tool whichever
// program has the focus. A back end may hold them any way its desktop allows
// (key grabs, a system registration, a desktop portal's shortcuts).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/virtual_key.h"

namespace pulsator {

// Hot-key modifier flags; the values are part of the settings file. The
// Windows key (Super under X11) comes only from a hand-edited file: capture
// never sets it.
enum ModifierFlags : std::uint8_t { kModAlt = 1, kModControl = 2, kModShift = 4, kModWin = 8 };
// Every flag a hot key may carry; a key with any other bit is no key at all.
inline constexpr std::uint8_t kKnownModifiers = kModAlt | kModControl | kModShift | kModWin;

enum class HotKeyResult {
  Registered,
  Taken,         // another program (or another id of ours) holds the combination
  NotAvailable,  // this keyboard cannot produce the key
};

class GlobalHotKeys {
 public:
  // Where presses go: the id of the hot key pressed, on the event loop's
  // thread, before the events that came after the press. Each physical press
  // arrives once; a held key's repeat does not.
  virtual void SetPressHandler(std::function<void(int id)> on_press) = 0;
  // A system-wide hot key: modifier flags and a key. An id holds one key at
  // a time.
  virtual HotKeyResult Register(int id, std::uint8_t modifiers, VirtualKey key) = 0;
  virtual void Unregister(int id) = 0;
  // The combination that fires a registered id where the desktop fires it
  // with another one than was asked for (the user's own choice in the
  // desktop's shortcut settings), as the desktop names it; empty where the
  // asked combination fires, as with every system that lets none be chosen.
  virtual std::string ChangedTrigger(int /*id*/) const { return {}; }

 protected:
  ~GlobalHotKeys() = default;
};

}  // namespace pulsator
