// The two global hot keys: registering each channel's key with the platform
// (id 0 left, 1 right), telling the user about one that fails, and passing a
// press on to whoever starts and stops the channels.
#pragma once

#include <functional>

#include "core/channel.h"
#include "platform/desktop.h"
#include "platform/global_hot_keys.h"

namespace pulsator {

class HotKeys {
 public:
  // Failures are told through `desktop`.
  HotKeys(GlobalHotKeys& system_keys, Desktop& desktop, Channel& left, Channel& right);
  ~HotKeys();
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;

  // Where a press goes: the channel whose hot key it was.
  std::function<void(Channel&)> on_press;

  // Registers the key of each channel whose setting wants one; each key that
  // fails is reported (taken by another program, not on this keyboard, a
  // row that names no key, or a modifier byte that is no byte or has bits
  // beyond Alt, Ctrl, Shift and the Windows key) and stays inactive.
  // Registering while registered warns first and then registers as usual.
  void Register();
  // Releases both keys; never reports anything.
  void Unregister();
  bool Registered() const { return registered_; }
  // Names each registered key by the combination the desktop fires it with
  // where that is not the asked one (the labels showed the asked ones).
  void ShowChangedTriggers();

 private:
  void RegisterOne(Channel& channel);
  void Pressed(int id);

  GlobalHotKeys& system_keys_;
  Desktop& desktop_;
  Channel& left_;
  Channel& right_;
  bool registered_ = false;
};

}  // namespace pulsator
