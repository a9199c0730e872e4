// Reference clicker: the least any sender can do, to show what the machine and
// the measuring chain allow. Sends COUNT clicks of BUTTON with XTest, each at
// the next absolute deadline (clock_nanosleep), and does nothing else.
//
//   reference_clicker BUTTON COUNT INTERVAL_MS
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s BUTTON COUNT INTERVAL_MS\n", argv[0]);
    return 2;
  }
  unsigned button = static_cast<unsigned>(std::atoi(argv[1]));
  long count = std::atol(argv[2]);
  long long period_ns = std::atoll(argv[3]) * 1000000LL;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "reference_clicker: cannot open display\n");
    return 1;
  }
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (long i = 0; i < count; ++i) {
    XTestFakeButtonEvent(dpy, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy, button, False, CurrentTime);
    XFlush(dpy);
    long long ns = next.tv_nsec + period_ns;
    next.tv_sec += static_cast<time_t>(ns / 1000000000LL);
    next.tv_nsec = static_cast<long>(ns % 1000000000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
    }
  }
  XCloseDisplay(dpy);
  return 0;
}
