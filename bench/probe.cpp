// Click probe: a plain X window that logs every mouse button event it gets.
//
//   probe OUTFILE [X Y W H]
//
// Prints "ready <window id>" on stdout once the window is mapped, then writes
// one line per button event to OUTFILE:
//
//   press|release <button> <CLOCK_MONOTONIC ns at receipt> <X server time ms>
//
// The window is override-redirect and raises itself whenever something covers
// it, so clicks sent at the pointer's position land here. It runs until killed;
// every line is flushed at once, so nothing is lost to the kill.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

static long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: %s OUTFILE [X Y W H]\n", argv[0]);
    return 2;
  }
  int x = 400, y = 300, w = 400, h = 300;
  if (argc == 6) {
    x = std::atoi(argv[2]);
    y = std::atoi(argv[3]);
    w = std::atoi(argv[4]);
    h = std::atoi(argv[5]);
  }
  FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  // A display just started may take a moment to accept clients.
  Display* dpy = nullptr;
  for (int i = 0; i < 50 && !(dpy = XOpenDisplay(nullptr)); ++i) usleep(100000);
  if (!dpy) {
    std::fprintf(stderr, "probe: cannot open display\n");
    return 1;
  }
  int screen = DefaultScreen(dpy);
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = WhitePixel(dpy, screen);
  attrs.event_mask = ButtonPressMask | ButtonReleaseMask | VisibilityChangeMask;
  Window win = XCreateWindow(dpy, RootWindow(dpy, screen), x, y, w, h, 0, CopyFromParent,
                             InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel | CWEventMask, &attrs);
  XStoreName(dpy, win, "click probe");
  XMapRaised(dpy, win);
  XSync(dpy, False);
  std::printf("ready %lu\n", win);
  std::fflush(stdout);

  pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
  for (;;) {
    if (XPending(dpy) == 0) {
      if (poll(&pfd, 1, -1) < 0) continue;
      // Stamp the batch as early as possible: events read together arrive together.
    }
    long long now = MonotonicNs();
    while (XPending(dpy) > 0) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      switch (ev.type) {
        case ButtonPress:
        case ButtonRelease:
          std::fprintf(out, "%s %u %lld %lu\n", ev.type == ButtonPress ? "press" : "release",
                       ev.xbutton.button, now, ev.xbutton.time);
          std::fflush(out);
          break;
        case VisibilityNotify:
          if (ev.xvisibility.state != VisibilityUnobscured) {
            XRaiseWindow(dpy, win);
            XFlush(dpy);
          }
          break;
        default:
          break;
      }
    }
  }
}
