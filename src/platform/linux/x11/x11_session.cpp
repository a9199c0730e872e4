#include "platform/linux/x11/x11_session.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <mutex>
#include <utility>

namespace pulsator::x11 {
namespace {

// Xlib's error handler is one for the whole process: errors on our own
// connection are recorded, every other connection's go to the handler that
// was there before (the toolkit's).
Display* g_display = nullptr;
int g_last_error = 0;
XErrorHandler g_previous = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (display == g_display) {
    if (!g_last_error) g_last_error = error->error_code;
    return 0;
  }
  return g_previous ? g_previous(display, error) : 0;
}

XIOErrorHandler g_previous_io = nullptr;

// Losing our own connection leaves nothing to release that could still be
// reached (the server is gone or has let us go): end at once, without the
// exit() that Xlib's default would call, which may already be running when
// the program's end finds our connection dead too.
int OnXIOError(Display* display) {
  if (display == g_display) _exit(1);
  return g_previous_io ? g_previous_io(display) : 0;
}

// Raw key events reach every client that selected them, whatever grab is
// active, from version 2.1 of the X Input Extension on.
bool SelectRawKeys(Display* display, Window root, int& opcode) {
  int event_base, error_base;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event_base, &error_base)) return false;
  int major = 2, minor = 2;
  if (XIQueryVersion(display, &major, &minor) != Success) return false;
  if (major < 2 || (major == 2 && minor < 1)) return false;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{};
  mask.deviceid = XIAllMasterDevices;
  mask.mask_len = sizeof bits;
  mask.mask = bits;
  return XISelectEvents(display, root, &mask, 1) == Success;
}

}  // namespace

Session::~Session() {
  if (!display_) return;
  UngrabKeys(grabs_);
  if (keymap_) XkbFreeKeyboard(keymap_, 0, True);
  XCloseDisplay(display_);
  if (g_display == display_) g_display = nullptr;
}

bool Session::Open(const char* name) {
  if (display_) return true;
  display_ = XOpenDisplay(name);
  if (!display_) return false;
  g_display = display_;
  static std::once_flag installed;
  std::call_once(installed, [] {
    g_previous = XSetErrorHandler(OnXError);
    g_previous_io = XSetIOErrorHandler(OnXIOError);
  });
  root_ = DefaultRootWindow(display_);

  int opcode, error_base, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(display_, &opcode, &xkb_event_base_, &error_base, &major, &minor)) {
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display_, True, &supported);
    detectable_repeat_ = supported;
    // Only changes: a modifier key, a layout switch, a new map. No event per
    // ordinary key.
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    const unsigned long state_details = XkbModifierStateMask | XkbGroupStateMask;
    XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, state_details, state_details);
    XkbStateRec state{};
    if (XkbGetState(display_, XkbUseCoreKbd, &state) == Success) {
      modifier_state_ = state.mods;
      group_ = state.group;
    }
  } else {
    xkb_event_base_ = -1;
  }
  raw_keys_ = xkb_event_base_ >= 0 && SelectRawKeys(display_, root_, xi_opcode_);
  RefreshKeyboard();
  int event_base, xtest_error_base;
  have_xtest_ = XTestQueryExtension(display_, &event_base, &xtest_error_base, &major, &minor);
  return true;
}

int Session::Fd() const { return display_ ? ConnectionNumber(display_) : -1; }

bool Session::HasQueuedEvents() const { return display_ && XQLength(display_) > 0; }

void Session::Sync() {
  if (display_) XSync(display_, False);
}

int Session::SyncForError() {
  g_last_error = 0;
  XSync(display_, False);
  return std::exchange(g_last_error, 0);
}

}  // namespace pulsator::x11
