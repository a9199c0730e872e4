#include "platform/x11/x11_session.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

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

unsigned NumLockMask(Display* display) {
  unsigned mask = 0;
  KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map && num_lock) {
    for (int mod = 0; mod < 8; ++mod)
      for (int k = 0; k < map->max_keypermod; ++k)
        if (map->modifiermap[mod * map->max_keypermod + k] == num_lock) mask |= 1u << mod;
  }
  if (map) XFreeModifiermap(map);
  return mask ? mask : Mod2Mask;
}

}  // namespace

Session::~Session() {
  if (!display_) return;
  UngrabKeys(grabs_);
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
  num_lock_mask_ = NumLockMask(display_);
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display_, True, &supported);
  detectable_repeat_ = supported;
  int event_base, error_base, major, minor;
  have_xtest_ = XTestQueryExtension(display_, &event_base, &error_base, &major, &minor);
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
