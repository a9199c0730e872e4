// Clicks on Windows: SendInput, the physical button the channel names, a
// tick's two events in one call; and whether they reach the window in front.
#pragma once

#include "platform/pointer_input.h"
#include "platform/win32/input/foreground_reach.h"

namespace pulsator::win32 {

class Win32PointerInput final : public PointerInput {
 public:
  void SendButton(MouseButton button, bool down) override;
  void SendClick(MouseButton button, bool repress) override;
  bool InputReachesForeground() override { return foreground_.Check(); }

 private:
  ForegroundReach foreground_;
};

}  // namespace pulsator::win32
