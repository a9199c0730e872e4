// Real-time scheduling of the calling thread: raised and lowered on request,
// and dropped by itself when the thread stops sleeping.
#include "platform/linux/posix/tick_priority.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace pulsator::qt {
namespace {

bool MayTakeRealtime() {
  sched_param param{};
  param.sched_priority = 1;
  if (sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param) != 0) return false;
  param.sched_priority = 0;
  sched_setscheduler(0, SCHED_OTHER | SCHED_RESET_ON_FORK, &param);
  return true;
}

int Policy() { return sched_getscheduler(0) & ~SCHED_RESET_ON_FORK; }

TEST(TickPriorityTest, RaisesTheCallingThreadAndLowersItAgain) {
  if (!MayTakeRealtime()) GTEST_SKIP() << "this user may not take real-time scheduling";
  TickPriority priority;
  priority.Set(true);
  EXPECT_EQ(Policy(), SCHED_RR);
  sched_param param{};
  sched_getparam(0, &param);
  EXPECT_EQ(param.sched_priority, 1);
  rlimit limit{};
  getrlimit(RLIMIT_RTTIME, &limit);
  EXPECT_EQ(limit.rlim_cur, 100'000u);
  EXPECT_EQ(limit.rlim_max, 200'000u);
  priority.Set(false);
  EXPECT_EQ(Policy(), SCHED_OTHER);
}

TEST(TickPriorityTest, AThreadThatStopsSleepingFallsBackToNormalAndLives) {
  if (!MayTakeRealtime()) GTEST_SKIP() << "this user may not take real-time scheduling";
  TickPriority priority;
  priority.Set(true);
  ASSERT_EQ(Policy(), SCHED_RR);
  // Spin without a blocking call: past the 100 ms cap the thread goes normal.
  auto start = std::chrono::steady_clock::now();
  while (Policy() == SCHED_RR && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
  }
  EXPECT_EQ(Policy(), SCHED_OTHER) << "still real-time after 3 s of spinning";
  priority.Set(false);
  EXPECT_EQ(Policy(), SCHED_OTHER);
}

TEST(TickPriorityTest, EveryOverrunFallsBackToNormalAndThePlatformLives) {
  if (!MayTakeRealtime()) GTEST_SKIP() << "this user may not take real-time scheduling";
  // The kernel raises the soft limit at each overrun; each raise must cap it
  // again or the next overrun meets the hard limit and the process is killed.
  for (int round = 1; round <= 3; ++round) {
    TickPriority priority;
    priority.Set(true);
    ASSERT_EQ(Policy(), SCHED_RR) << "round " << round;
    rlimit limit{};
    getrlimit(RLIMIT_RTTIME, &limit);
    EXPECT_EQ(limit.rlim_cur, 100'000u) << "round " << round;
    auto start = std::chrono::steady_clock::now();
    while (Policy() == SCHED_RR && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    }
    EXPECT_EQ(Policy(), SCHED_OTHER) << "round " << round << ": still real-time after 3 s";
    priority.Set(false);
  }
}

TEST(TickPriorityTest, TheOverrunSignalLeavesErrnoAsItFoundIt) {
  // The thread it would lower has ended, so lowering it fails (ESRCH); the
  // code the signal interrupted must still see its own errno.
  std::thread([] {
    TickPriority priority;
    priority.Set(true);
  }).join();
  errno = EDOM;
  ASSERT_EQ(raise(SIGXCPU), 0);
  EXPECT_EQ(errno, EDOM);
}

}  // namespace
}  // namespace pulsator::qt
