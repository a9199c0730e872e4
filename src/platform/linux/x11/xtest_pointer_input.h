// Clicks on X11: XTest button events through the tool's own X connection.
// They reach every client of the display, so the foreground is always in
// reach.
#pragma once

#include "platform/pointer_input.h"
#include "platform/linux/x11/x11_session.h"

namespace pulsator::x11 {

class XTestPointerInput final : public PointerInput {
 public:
  explicit XTestPointerInput(Session& session) : session_(session) {}

  void SendButton(MouseButton button, bool down) override { session_.FakeButton(XButton(button), down); }
  void SendClick(MouseButton button, bool repress) override {
    session_.FakeClick(XButton(button), repress);
  }
  bool InputReachesForeground() override { return true; }

 private:
  // X numbers the middle button 2 and the right one 3.
  static unsigned XButton(MouseButton button) {
    switch (button) {
      case MouseButton::Left: return 1;
      case MouseButton::Middle: return 2;
      case MouseButton::Right: return 3;
    }
    return 1;
  }

  Session& session_;
};

}  // namespace pulsator::x11
