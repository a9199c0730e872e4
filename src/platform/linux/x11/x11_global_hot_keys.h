// Global hot keys on X11: key grabs and raw key events of the tool's own X
// connection (x11::Session). The event loop that watches the connection
// hands its events here (ReadEvents); each press goes to the handler before
// the events behind it are read.
#pragma once

#include <functional>

#include "platform/global_hot_keys.h"
#include "platform/linux/x11/x11_session.h"

namespace pulsator::x11 {

class X11GlobalHotKeys final : public GlobalHotKeys {
 public:
  // `read_soon` asks the event loop for a ReadEvents call soon: a round trip
  // may pull events into Xlib's queue, where the socket does not show them.
  X11GlobalHotKeys(Session& session, std::function<void()> read_soon)
      : session_(session), read_soon_(std::move(read_soon)) {}

  void SetPressHandler(std::function<void(int id)> on_press) override { on_press_ = std::move(on_press); }
  HotKeyResult Register(int id, std::uint8_t modifiers, VirtualKey key_code) override;
  void Unregister(int id) override;

  // Reads the connection's events and delivers the hot-key presses, one at
  // a time; a handler that lets the loop run takes the next one itself,
  // nested, as the window system would deliver it.
  void ReadEvents();

 private:
  void ReadSoonIfQueued();

  Session& session_;
  std::function<void()> read_soon_;
  std::function<void(int id)> on_press_;
};

}  // namespace pulsator::x11
