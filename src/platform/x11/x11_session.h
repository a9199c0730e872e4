// The program's own connection to the X server, beside the toolkit's: global
// hot keys (passive key grabs on the root window), synthetic mouse buttons
// (XTest) and the bell. A plain C++ interface: Xlib headers stay in the .cpp
// files, away from Qt's.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/x11_keymap.h"

struct _XDisplay;

namespace pulsator::x11 {

class Session {
 public:
  Session() = default;
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Connects to the display named by $DISPLAY (or `name`). False: no server.
  bool Open(const char* name = nullptr);
  bool IsOpen() const { return display_ != nullptr; }
  // The connection's socket; readable when events wait. -1 when not open.
  int Fd() const;

  // --- Hot keys (x11_hotkeys.cpp) ------------------------------------------------
  // Grabs the key (Windows virtual-key code, modifier flags) for every state
  // of CapsLock and NumLock. Nothing is grabbed when the key has no X symbol
  // or no key on this keyboard (NotAvailable, also without a connection), or
  // when the id or the combination is already ours or another client holds
  // the combination (Taken).
  HotKeyResult GrabHotKey(int id, std::uint8_t modifiers, std::uint32_t virtual_key);
  void UngrabHotKey(int id);
  // Reads every event the server has sent and returns the ids of the hot keys
  // pressed, in order. A key held down counts once: its auto-repeat is dropped.
  std::vector<int> ReadHotKeyPresses();
  // Events may already sit in the client's queue, where the socket shows none.
  bool HasQueuedEvents() const;

  // --- Input and feedback (x11_input.cpp) ---------------------------------------
  // X button 1 left, 3 right; sent at the pointer's position and flushed at once.
  void FakeButton(unsigned button, bool down);
  void Bell();
  // The Windows virtual-key code of a key event: its key code and the symbol it produced.
  std::uint32_t VirtualKeyForKeycode(unsigned keycode, KeySymbol produced) const;
  // Sends everything queued and waits until the server has handled it.
  void Sync();

 private:
  struct Grab {
    int id;
    unsigned keycode;
    unsigned modifiers;  // X modifier mask, without CapsLock and NumLock
    bool needs_num_lock;
  };
  void UngrabKeys(const std::vector<Grab>& grabs);
  unsigned LockVariantMask() const;
  // Runs what was sent since the last call through the server; the X error
  // code it caused, 0 when none.
  int SyncForError();

  _XDisplay* display_ = nullptr;
  unsigned long root_ = 0;
  unsigned num_lock_mask_ = 0;
  bool detectable_repeat_ = false;
  bool have_xtest_ = false;
  std::vector<Grab> grabs_;
  std::set<unsigned> keys_down_;
};

}  // namespace pulsator::x11
