// Our header first: Xlib's macros (None, Bool, ...) would clash with it.
#include "platform/x11/x11_session.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace pulsator::x11 {

void Session::FakeButton(unsigned button, bool down) {
  if (!display_ || !have_xtest_) return;
  XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
  XFlush(display_);
}

void Session::Bell() {
  if (!display_) return;
  XBell(display_, 0);
  XFlush(display_);
}

std::uint32_t Session::VirtualKeyForKeycode(unsigned keycode, KeySymbol produced) const {
  KeySymbol unshifted = display_ && keycode <= 255
                            ? XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), 0, 0)
                            : 0;
  return VirtualKeyForKeyEvent(unshifted, produced);
}

}  // namespace pulsator::x11
