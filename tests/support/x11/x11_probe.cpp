// A small X client the end-to-end tests use to watch and disturb the program:
//   window X Y W H [keep-above]
//                    a window of our own that takes the focus and logs every
//                    button press and release it gets:
//                      press|release <button> <X server time ms> <CLOCK_MONOTONIC ns at receipt>
//                    and every key pressed on the display, whoever grabs it
//                    (the X Input Extension's raw events), on the same clock:
//                      rawkey <key code> <CLOCK_MONOTONIC ns at receipt>
//                    keep-above: override-redirect, raised whenever something
//                    covers it (the cadence bench's probe under the pointer)
//   bell             logs every bell rung on the display ("bell <ms>")
//   grab KEY         holds a passive grab of KEY (an X key name) on the root
//   grabkeyboard     holds an active keyboard grab, as a full-screen game
//                    does, and logs every key it gets ("key <code> <ms>")
//   swapbuttons      swaps pointer buttons 1 and 3 (left-handed use)
//   group N          locks the keyboard's layout group N
//   time             prints the server's time ("time <ms>")
//   tap CODE         presses and releases the key with that key code, as the
//                    keyboard would, leaving the layout group alone
//   startup          logs every startup-notification message ("startup <text>")
//   xsettings THEME  acts as the desktop's settings manager with the theme
//                    name THEME (Net/ThemeName)
//   shot WINDOW FILE writes the window's picture as a binary PPM file
//   activations      logs every request to activate a window sent to the
//                    window manager ("activate <window> <source> <time>")
//   stack            prints the top-level windows, bottom to top
//   close WINDOW     asks a window to close, as a window manager would
//   buttons          prints the pointer's button mask ("mask N")
//   keycode KEY      prints the key code of KEY, an X key name ("keycode N")
// Long-running modes print "ready" once set up and run until killed.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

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

// Raw key presses reach every client that selects them, grabs or not (XI 2.1+):
// the bench times a hot key from its press to the click it causes. Returns the
// extension's opcode, or -1 where the server has none.
int SelectRawKeyPresses(Display* d) {
  int opcode, event_base, error_base, major = 2, minor = 2;
  if (!XQueryExtension(d, "XInputExtension", &opcode, &event_base, &error_base)) return -1;
  if (XIQueryVersion(d, &major, &minor) != Success || (major == 2 && minor < 1)) return -1;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
  XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
  return opcode;
}

int ProbeWindow(Display* d, int x, int y, int w, int h, bool keep_above) {
  int screen = DefaultScreen(d);
  int xi_opcode = SelectRawKeyPresses(d);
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
      } else if (e.type == GenericEvent && e.xcookie.extension == xi_opcode &&
                 XGetEventData(d, &e.xcookie)) {
        if (e.xcookie.evtype == XI_RawKeyPress) {
          const auto* raw = static_cast<const XIRawEvent*>(e.xcookie.data);
          std::printf("rawkey %d %lld\n", raw->detail, now);
          std::fflush(stdout);
        }
        XFreeEventData(d, &e.xcookie);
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

int GrabKeyboard(Display* d) {
  Window root = DefaultRootWindow(d);
  if (XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess)
    return Fail("keyboard grab refused");
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == KeyPress) {
      std::printf("key %u %lu\n", e.xkey.keycode, e.xkey.time);
      std::fflush(stdout);
    }
  }
}

int SwapButtons(Display* d) {
  unsigned char map[256];
  int count = XGetPointerMapping(d, map, sizeof map);
  if (count < 3) return Fail("fewer than three buttons");
  std::swap(map[0], map[2]);
  if (XSetPointerMapping(d, map, count) != MappingSuccess) return Fail("mapping refused");
  XSync(d, False);
  return 0;
}

int LockGroup(Display* d, unsigned group) {
  if (!XkbLockGroup(d, XkbUseCoreKbd, group)) return Fail("no XKB");
  XSync(d, False);
  return 0;
}

int Tap(Display* d, unsigned code) {
  if (!XTestFakeKeyEvent(d, code, True, CurrentTime) || !XTestFakeKeyEvent(d, code, False, CurrentTime))
    return Fail("no XTest");
  XSync(d, False);
  return 0;
}

Bool IsPropertyNotify(Display*, XEvent* e, XPointer) { return e->type == PropertyNotify; }

int ServerTime(Display* d) {
  XSetWindowAttributes attrs{};
  attrs.event_mask = PropertyChangeMask;
  Window w = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                           CopyFromParent, CWEventMask, &attrs);
  Atom a = XInternAtom(d, "_X11_PROBE_TIME", False);
  XChangeProperty(d, w, a, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent e;
  XIfEvent(d, &e, IsPropertyNotify, nullptr);
  std::printf("time %lu\n", e.xproperty.time);
  return 0;
}

int StartupMessages(Display* d) {
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, PropertyChangeMask);
  Atom begin = XInternAtom(d, "_NET_STARTUP_INFO_BEGIN", False);
  Atom more = XInternAtom(d, "_NET_STARTUP_INFO", False);
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  std::string message;
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != ClientMessage || e.xclient.format != 8) continue;
    if (e.xclient.message_type == begin) message.clear();
    else if (e.xclient.message_type != more) continue;
    for (int i = 0; i < 20; ++i) {
      char c = e.xclient.data.b[i];
      if (c == '\0') {
        std::printf("startup %s\n", message.c_str());
        std::fflush(stdout);
        message.clear();
        break;
      }
      message += c;
    }
  }
}

int Activations(Display* d) {
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ClientMessage && e.xclient.message_type == active) {
      std::printf("activate %lu %ld %lu\n", e.xclient.window, e.xclient.data.l[0],
                  static_cast<unsigned long>(e.xclient.data.l[1]));
      std::fflush(stdout);
    }
  }
}

void Put32(std::string& out, unsigned value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutPadded(std::string& out, const std::string& text) {
  out += text;
  out.append((4 - text.size() % 4) % 4, '\0');
}

int XSettings(Display* d, const char* theme) {
  Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  std::string name = "Net/ThemeName", value = theme;
  std::string data;
  data += '\0';  // least significant byte first
  data.append(3, '\0');
  Put32(data, 1);  // serial
  Put32(data, 1);  // one setting
  data += '\1';   // a string
  data += '\0';
  data += static_cast<char>(name.size() & 0xFF);
  data += static_cast<char>(name.size() >> 8);
  PutPadded(data, name);
  Put32(data, 0);  // last change
  Put32(data, static_cast<unsigned>(value.size()));
  PutPadded(data, value);
  Atom settings = XInternAtom(d, "_XSETTINGS_SETTINGS", False);
  XChangeProperty(d, owner, settings, settings, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(d));
  XSetSelectionOwner(d, XInternAtom(d, selection.c_str(), False), owner, CurrentTime);
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
  }
}

int Shot(Display* d, unsigned long win, const char* file) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, win, &a)) return Fail("no such window");
  XImage* image = XGetImage(d, win, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
  if (!image) return Fail("no picture");
  FILE* out = std::fopen(file, "wb");
  if (!out) return Fail("cannot write the file");
  std::fprintf(out, "P6\n%d %d\n255\n", a.width, a.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      unsigned char rgb[3] = {static_cast<unsigned char>((pixel >> 16) & 0xFF),
                              static_cast<unsigned char>((pixel >> 8) & 0xFF),
                              static_cast<unsigned char>(pixel & 0xFF)};
      std::fwrite(rgb, 1, 3, out);
    }
  std::fclose(out);
  XDestroyImage(image);
  return 0;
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

int KeyCodeOf(Display* d, const char* key_name) {
  KeySym sym = XStringToKeysym(key_name);
  KeyCode code = sym ? XKeysymToKeycode(d, sym) : 0;
  if (!code) return Fail("unknown key");
  std::printf("keycode %u\n", code);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: x11_probe window|bell|grab|grabkeyboard|swapbuttons|group|time|tap|startup|activations|xsettings|shot|stack|close|buttons|keycode ... (see x11_probe.cpp)");
  Display* d = XOpenDisplay(nullptr);
  if (!d) return Fail("cannot open display");
  std::string mode = argv[1];
  if (mode == "window" && (argc == 6 || (argc == 7 && std::strcmp(argv[6], "keep-above") == 0)))
    return ProbeWindow(d, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                       std::atoi(argv[5]), argc == 7);
  if (mode == "bell") return Bell(d);
  if (mode == "grab" && argc == 3) return Grab(d, argv[2]);
  if (mode == "grabkeyboard") return GrabKeyboard(d);
  if (mode == "swapbuttons") return SwapButtons(d);
  if (mode == "group" && argc == 3) return LockGroup(d, static_cast<unsigned>(std::atoi(argv[2])));
  if (mode == "time") return ServerTime(d);
  if (mode == "tap" && argc == 3) return Tap(d, static_cast<unsigned>(std::atoi(argv[2])));
  if (mode == "startup") return StartupMessages(d);
  if (mode == "activations") return Activations(d);
  if (mode == "xsettings" && argc == 3) return XSettings(d, argv[2]);
  if (mode == "shot" && argc == 4) return Shot(d, std::strtoul(argv[2], nullptr, 0), argv[3]);
  if (mode == "stack") return Stack(d);
  if (mode == "close" && argc == 3) return Close(d, std::strtoul(argv[2], nullptr, 0));
  if (mode == "buttons") return Buttons(d);
  if (mode == "keycode" && argc == 3) return KeyCodeOf(d, argv[2]);
  return Fail("bad arguments");
}
