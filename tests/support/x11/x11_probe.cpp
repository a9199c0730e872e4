// A small X client the end-to-end tests use to watch and disturb the program:
//   window X Y W H [keep-above]
//                    a window of our own that takes the focus and logs every
//                    button press and release it gets:
//                      press|release <button> <X server time ms> <CLOCK_MONOTONIC ns at receipt>
//                    keep-above: override-redirect, raised whenever something
//                    covers it (the cadence bench's probe under the pointer)
//   bell             logs every bell rung on the display ("bell <ms>")
//   grab KEY         holds a passive grab of KEY (an X key name) on the root
//   stack            prints the top-level windows, bottom to top
//   close WINDOW     asks a window to close, as a window manager would
//   buttons          prints the pointer's button mask ("mask N")
// Long-running modes print "ready" once set up and run until killed.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "x11_probe: %s\n", what);
  return 2;
}

int g_error = 0;
int RecordError(Display*, XErrorEvent* e) {
  g_error = e->error_code;
  return 0;
}

long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int ProbeWindow(Display* d, int x, int y, int w, int h, bool keep_above) {
  int screen = DefaultScreen(d);
  XSetWindowAttributes attrs{};
  attrs.background_pixel = WhitePixel(d, screen);
  attrs.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask | KeyPressMask;
  unsigned long mask = CWBackPixel | CWEventMask;
  if (keep_above) {
    // Out of any window manager's hands, and raised again whenever covered.
    attrs.override_redirect = True;
    attrs.event_mask |= VisibilityChangeMask;
    mask |= CWOverrideRedirect;
  }
  Window win = XCreateWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(w),
                               static_cast<unsigned>(h), 0, CopyFromParent, InputOutput,
                               CopyFromParent, mask, &attrs);
  XStoreName(d, win, "x11 probe");
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = x;
  hints.y = y;
  XSetWMNormalHints(d, win, &hints);
  XMapRaised(d, win);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify) break;
  }
  XSetInputFocus(d, win, RevertToParent, CurrentTime);
  XSync(d, False);
  std::printf("ready %lu\n", win);
  std::fflush(stdout);
  pollfd connection{ConnectionNumber(d), POLLIN, 0};
  for (;;) {
    if (XPending(d) == 0 && poll(&connection, 1, -1) < 0) continue;
    // Stamped as early as possible: events read together arrived together.
    long long now = MonotonicNs();
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == ButtonPress || e.type == ButtonRelease) {
        std::printf("%s %u %lu %lld\n", e.type == ButtonPress ? "press" : "release",
                    e.xbutton.button, e.xbutton.time, now);
        std::fflush(stdout);
      } else if (e.type == KeyPress) {
        std::printf("key %u %lu %lld\n", e.xkey.keycode, e.xkey.time, now);
        std::fflush(stdout);
      } else if (e.type == VisibilityNotify && e.xvisibility.state != VisibilityUnobscured) {
        XRaiseWindow(d, win);
        XFlush(d);
      }
    }
  }
}

int Bell(Display* d) {
  int opcode, event_base, error_base, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(d, &opcode, &event_base, &error_base, &major, &minor))
    return Fail("no XKB");
  XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == event_base) {
      auto* xkb = reinterpret_cast<XkbEvent*>(&e);
      if (xkb->any.xkb_type == XkbBellNotify) {
        std::printf("bell %lu\n", xkb->bell.time);
        std::fflush(stdout);
      }
    }
  }
}

int Grab(Display* d, const char* key_name) {
  KeySym sym = XStringToKeysym(key_name);
  KeyCode code = sym ? XKeysymToKeycode(d, sym) : 0;
  if (!code) return Fail("unknown key");
  XSetErrorHandler(RecordError);
  const unsigned variants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
  for (unsigned v : variants)
    XGrabKey(d, code, v, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
  XSync(d, False);
  if (g_error) return Fail("grab refused");
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
  }
}

int Stack(Display* d) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
    return Fail("no tree");
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
      std::printf("%lu\n", children[i]);
  }
  if (children) XFree(children);
  return 0;
}

int Close(Display* d, unsigned long win) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = win;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, win, False, NoEventMask, &e);
  XSync(d, False);
  return 0;
}

int Buttons(Display* d) {
  Window root, child;
  int rx, ry, wx, wy;
  unsigned mask = 0;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
  std::printf("mask %u\n", mask & (Button1Mask | Button2Mask | Button3Mask));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: x11_probe window|bell|grab|stack|close|buttons ... (see x11_probe.cpp)");
  Display* d = XOpenDisplay(nullptr);
  if (!d) return Fail("cannot open display");
  std::string mode = argv[1];
  if (mode == "window" && (argc == 6 || (argc == 7 && std::strcmp(argv[6], "keep-above") == 0)))
    return ProbeWindow(d, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                       std::atoi(argv[5]), argc == 7);
  if (mode == "bell") return Bell(d);
  if (mode == "grab" && argc == 3) return Grab(d, argv[2]);
  if (mode == "stack") return Stack(d);
  if (mode == "close" && argc == 3) return Close(d, std::strtoul(argv[2], nullptr, 0));
  if (mode == "buttons") return Buttons(d);
  return Fail("bad arguments");
}
