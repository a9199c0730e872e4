// The program's own connection to the X server, beside the toolkit's: global
// hot keys, synthetic mouse buttons (XTest), the bell and what the window
// needs from the window manager. A plain C++ interface: Xlib headers stay in
// the .cpp files, away from Qt's.
//
// A hot key is held two ways. A passive grab (XGrabKey on the root window)
// keeps the key from reaching other programs and tells when another program
// holds it. But while another client holds an active keyboard grab (a
// full-screen game, an open menu) the server delivers no key to passive
// grabs, so the presses are taken from the X Input Extension's raw key events
// instead, which reach every client that asked, whatever grab is active.
// Raw events carry no modifier state: it is tracked from the keyboard
// extension's state events, as is the layout group; the keys are grabbed
// again whenever the keyboard map or the group changes, so that a hot key is
// always the key that produces its symbol now.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/global_hot_keys.h"
#include "platform/linux/x11/x11_keymap.h"

struct _XDisplay;
struct _XkbDesc;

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
  // Grabs the key (with its modifier flags) for every state
  // of CapsLock and NumLock; the Windows-key flag is Super. Nothing is
  // grabbed when the key has no X symbol or no key in the current layout, or
  // the flags carry a bit no modifier has (NotAvailable, also without a
  // connection), or when the id or the combination is already ours or
  // another client holds the combination (Taken).
  HotKeyResult GrabHotKey(int id, std::uint8_t modifiers, VirtualKey virtual_key);
  void UngrabHotKey(int id);
  // Reads the server's events up to the next hot-key press and returns its
  // id, leaving the events behind it for the next call; none once every event
  // sent has been read. A key held down counts once: its auto-repeat is dropped.
  std::optional<int> NextHotKeyPress();
  // Every press the server has sent, in order.
  std::vector<int> ReadHotKeyPresses();
  // Events may already sit in the client's queue, where the socket shows none.
  bool HasQueuedEvents() const;
  // Whether presses are seen while another client grabs the keyboard (the
  // server has the X Input Extension 2.1 or later).
  bool SeesKeysUnderActiveGrabs() const { return raw_keys_; }

  // --- Input and feedback (x11_input.cpp) ---------------------------------------
  // X button 1 left, 3 right, at the pointer's position, flushed at once.
  // XTest presses the physical button: with the buttons swapped for
  // left-handed use the server maps it as it maps the mouse's own button.
  void FakeButton(unsigned button, bool down);
  // A press and a release (repress: a release and a press), sent together.
  void FakeClick(unsigned button, bool repress);
  void Bell();
  // The Windows virtual-key code of a key event: its key code and the symbol
  // it produced. A key is named by its symbol in the current layout group,
  // else in the first group where it names a key of the key table.
  VirtualKey VirtualKeyForKeycode(unsigned keycode, KeySymbol produced) const;
  // Sends everything queued and waits until the server has handled it.
  void Sync();

  // --- Window manager (x11_window_manager.cpp) -----------------------------------
  // The server's time now (a property change on a window of our own).
  unsigned long ServerTime();
  // Whether a window manager runs that activates windows on request.
  bool WindowManagerActivates();
  // Asks the window manager to activate `window` as an application's request
  // made at `time` (a user action's time stamp), which focus-stealing
  // prevention weighs against the user's last action elsewhere.
  void RequestActivation(unsigned long window, unsigned long time);
  // Ends a launcher's startup notification ("remove:" message).
  void EndStartupNotification(const std::string& startup_id);
  // A string of the desktop's XSETTINGS ("Net/ThemeName"); none without a
  // settings manager or without that setting.
  std::optional<std::string> XSetting(const std::string& name);

 private:
  struct HotKey {
    std::uint8_t modifiers;
    VirtualKey virtual_key;
  };
  struct Grab {
    int id;
    unsigned keycode;
    unsigned modifiers;  // X modifier mask, without CapsLock and NumLock
    bool needs_num_lock;
  };
  // The grabs a hot key needs in the current map and group; empty when none.
  std::vector<Grab> GrabsFor(int id, const HotKey& key) const;
  // Grabs in every lock state; false (nothing left grabbed) on BadAccess.
  bool TryGrab(const std::vector<Grab>& grabs);
  void UngrabKeys(const std::vector<Grab>& grabs);
  unsigned LockVariantMask() const;
  // The keyboard map or group changed: read the map, grab every hot key again.
  void RefreshKeyboard();
  // The hot key (if any) a press of `keycode` in modifier state `state` is.
  std::optional<int> Match(unsigned keycode, unsigned state) const;
  // Handlers of x11_key_events.cpp; the key ones answer the hot key pressed.
  std::optional<int> OnRawKey(void* cookie);
  std::optional<int> OnCoreKey(void* event);
  void OnXkbEvent(void* event);
  // Runs what was sent since the last call through the server; the X error
  // code it caused, 0 when none.
  int SyncForError();
  unsigned long HelperWindow();

  _XDisplay* display_ = nullptr;
  unsigned long root_ = 0;
  unsigned long helper_window_ = 0;
  unsigned num_lock_mask_ = 0;
  unsigned super_mask_ = 0;  // the modifier the Super (Windows) keys set
  bool detectable_repeat_ = false;
  bool have_xtest_ = false;
  // The X Input Extension's raw key events, and its major opcode.
  bool raw_keys_ = false;
  int xi_opcode_ = 0;
  // The keyboard extension: its event number, the key map, the state.
  int xkb_event_base_ = -1;
  _XkbDesc* keymap_ = nullptr;
  unsigned modifier_state_ = 0;  // effective modifiers
  int group_ = 0;                // effective layout group
  bool keyboard_changed_ = false;
  std::map<int, HotKey> hot_keys_;
  std::vector<Grab> grabs_;
  std::set<unsigned> keys_down_;      // grabbed presses (core events)
  std::set<unsigned> raw_keys_down_;  // every key, from raw events
  unsigned active_grab_key_ = 0;      // the key whose press activated our grab
};

}  // namespace pulsator::x11
