// Our header first: Xlib's macros (None, Bool, ...) would clash with it.
#include "platform/linux/x11/x11_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace pulsator::x11 {

void Session::FakeButton(unsigned button, bool down) {
  if (!display_ || !have_xtest_) return;
  XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
  XFlush(display_);
}

void Session::FakeClick(unsigned button, bool repress) {
  if (!display_ || !have_xtest_) return;
  XTestFakeButtonEvent(display_, button, repress ? False : True, CurrentTime);
  XTestFakeButtonEvent(display_, button, repress ? True : False, CurrentTime);
  // One write: the server wakes once for both.
  XFlush(display_);
}

void Session::Bell() {
  if (!display_) return;
  XBell(display_, 0);
  XFlush(display_);
}

}  // namespace pulsator::x11
