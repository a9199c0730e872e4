// The timers of the Windows platform on a clock the test sets: the deadline
// scheduler as the Win32 loop runs it, pass by pass of ProcessPendingEvents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"

namespace pulsator::win32 {
namespace {

using Nanos = Win32Platform::Nanos;
constexpr Nanos kMs = 1'000'000;

// T = 50 ms armed at 1 ms.
class ScheduleTest : public ::testing::Test {
 protected:
  static constexpr Nanos kArm = 1 * kMs, kT = 50 * kMs;

  ScheduleTest() {
    for (Timer* t : {&a, &b, &c}) {
      t->SetService(&platform);
      t->SetEnabled(false);
      t->OnTimer = [this, t] { fired.push_back(t->Name()); };
    }
  }
  // Starts the timer at the current time.
  void Start(Timer& timer, int interval_ms) {
    timer.SetInterval(interval_ms);
    timer.SetEnabled(true);
  }
  // How many ticks one turn of the loop at `time` runs.
  int PassAt(Nanos time) {
    now = time;
    fired.clear();
    platform.ProcessPendingEvents();
    return static_cast<int>(fired.size());
  }

  Nanos now = kArm;
  Win32Platform platform{[this] { return now; }};
  Timer a{"a"}, b{"b"}, c{"c"};
  std::vector<std::string> fired;
};

TEST_F(ScheduleTest, TicksFallDueOnMultiplesOfTheIntervalFromTheArmInstant) {
  Start(a, 50);
  EXPECT_EQ(PassAt(kArm + kT - 1), 0);
  // A tick handled 7 ms late does not push the next one back.
  EXPECT_EQ(PassAt(kArm + kT + 7 * kMs), 1);
  EXPECT_EQ(PassAt(kArm + 2 * kT - 1), 0);
  EXPECT_EQ(PassAt(kArm + 2 * kT), 1);
  EXPECT_EQ(PassAt(kArm + 3 * kT - 1), 0);
  EXPECT_EQ(PassAt(kArm + 3 * kT), 1);
}

TEST_F(ScheduleTest, ABusyThreadGetsOneLateTickAndTheMissedOnesAreDropped) {
  Start(a, 50);
  // Busy for three and a half intervals: one tick, then back on the grid.
  EXPECT_EQ(PassAt(kArm + 3 * kT + kT / 2), 1);
  EXPECT_EQ(PassAt(kArm + 4 * kT - 1), 0);
  EXPECT_EQ(PassAt(kArm + 4 * kT), 1);
}

TEST_F(ScheduleTest, ReArmingRestartsTheCountdownAndDisarmingStopsIt) {
  Start(a, 50);
  now = kArm + 30 * kMs;
  a.SetInterval(50);
  EXPECT_EQ(PassAt(kArm + kT), 0) << "the first countdown is gone";
  EXPECT_EQ(PassAt(kArm + 30 * kMs + kT - 1), 0);
  EXPECT_EQ(PassAt(kArm + 30 * kMs + kT), 1);
  a.SetEnabled(false);
  EXPECT_EQ(PassAt(kArm + 10 * kT), 0);
}

TEST_F(ScheduleTest, TimersDueTogetherFireEarliestFirstThenInArmingOrder) {
  Start(b, 50);
  Start(a, 50);
  Start(c, 40);
  EXPECT_EQ(PassAt(kArm + kT), 3);
  EXPECT_EQ(fired, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(ScheduleTest, ATickThatRunsTheLoopLetsOtherTimersTickInside) {
  Start(a, 50);
  Start(b, 60);
  a.OnTimer = [this] {
    fired.push_back("a<");
    // The handler takes 20 ms and lets pending events run in its middle,
    // as the start of a channel does.
    now += 20 * kMs;
    platform.ProcessPendingEvents();
    fired.push_back("a>");
  };
  EXPECT_EQ(PassAt(kArm + kT), 3);
  EXPECT_EQ(fired, (std::vector<std::string>{"a<", "b", "a>"}))
      << "b fell due inside; a's own next deadline has not come";
  EXPECT_EQ(PassAt(kArm + 2 * kT - 1), 0) << "after the handler's time b is not due again";
}

}  // namespace
}  // namespace pulsator::win32
