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
  static unsigned XButton(MouseButton button) { return button == MouseButton::Left ? 1 : 3; }

  Session& session_;
};

}  // namespace pulsator::x11
