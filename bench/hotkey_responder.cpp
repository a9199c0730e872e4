// Bare hot-key responder: the least any program can do between a hot key and
// its click, to show what the machine and the measuring chain allow. Grabs
// KEY (an X key name) on the root window, in every CapsLock/NumLock state, and
// answers each press with one XTest click of BUTTON; with "hold" it presses
// the button at one press and releases it at the next (a start and a stop of
// hold mode). Nothing else: no toolkit, no queue, one flush per answer.
//
//   hotkey_responder KEY BUTTON [hold]
//
// Prints "ready" once the grab holds, then runs until killed.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

int g_error = 0;
int RecordError(Display*, XErrorEvent* e) {
  g_error = e->error_code;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool hold = argc == 4 && std::strcmp(argv[3], "hold") == 0;
  if (argc != 3 && !hold) {
    std::fprintf(stderr, "usage: %s KEY BUTTON [hold]\n", argv[0]);
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "hotkey_responder: cannot open display\n");
    return 1;
  }
  KeySym sym = XStringToKeysym(argv[1]);
  KeyCode code = sym ? XKeysymToKeycode(dpy, sym) : 0;
  unsigned button = static_cast<unsigned>(std::atoi(argv[2]));
  if (!code || button == 0) {
    std::fprintf(stderr, "hotkey_responder: unknown key or button\n");
    return 2;
  }
  XSetErrorHandler(RecordError);
  for (unsigned locks : {0u, unsigned{LockMask}, unsigned{Mod2Mask}, unsigned{LockMask | Mod2Mask}})
    XGrabKey(dpy, code, locks, DefaultRootWindow(dpy), False, GrabModeAsync, GrabModeAsync);
  XSync(dpy, False);
  if (g_error) {
    std::fprintf(stderr, "hotkey_responder: the key is grabbed by another client\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  bool down = false;
  for (;;) {
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type != KeyPress) continue;
    if (hold) {
      down = !down;
      XTestFakeButtonEvent(dpy, button, down ? True : False, CurrentTime);
    } else {
      XTestFakeButtonEvent(dpy, button, True, CurrentTime);
      XTestFakeButtonEvent(dpy, button, False, CurrentTime);
    }
    XFlush(dpy);
  }
}
