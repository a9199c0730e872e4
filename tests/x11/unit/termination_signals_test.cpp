// The termination signals reach the event loop as readable data in order, and
// the handlers that were there before come back afterwards.
#include "platform/linux/posix/termination_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <vector>

namespace pulsator::posix {
namespace {

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

volatile sig_atomic_t g_previous_calls = 0;
void PreviousHandler(int) { g_previous_calls = g_previous_calls + 1; }

TEST(TerminationSignals, EachSignalIsReadByTheLoopInTheOrderItCame) {
  TerminationSignals signals;
  ASSERT_TRUE(signals.Installed());
  EXPECT_FALSE(Readable(signals.Fd()));
  // The process goes on: the handler only tells the loop.
  raise(SIGTERM);
  raise(SIGHUP);
  raise(SIGINT);
  EXPECT_TRUE(Readable(signals.Fd()));
  EXPECT_EQ(signals.Take(), (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
  EXPECT_FALSE(Readable(signals.Fd()));
  EXPECT_TRUE(signals.Take().empty());
}

TEST(TerminationSignals, ThePreviousHandlersComeBack) {
  struct sigaction mine {}, old[3];
  mine.sa_handler = &PreviousHandler;
  sigemptyset(&mine.sa_mask);
  const int numbers[] = {SIGTERM, SIGINT, SIGHUP};
  for (int i = 0; i < 3; ++i) sigaction(numbers[i], &mine, &old[i]);
  {
    TerminationSignals signals;
    raise(SIGINT);
    EXPECT_EQ(g_previous_calls, 0);
    EXPECT_EQ(signals.Take(), std::vector<int>{SIGINT});
  }
  for (int number : numbers) raise(number);
  EXPECT_EQ(g_previous_calls, 3);
  for (int i = 0; i < 3; ++i) sigaction(numbers[i], &old[i], nullptr);
}

}  // namespace
}  // namespace pulsator::posix
