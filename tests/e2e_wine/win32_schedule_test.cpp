#include "platform/win32/deadline_schedule.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/controls.h"

namespace pulsator::win32 {
namespace {

// Deadlines in microseconds; T = 50 ms armed at 1000 us.
class ScheduleTest : public ::testing::Test {
 protected:
  static constexpr DeadlineSchedule::Micros kArm = 1000, kT = 50000;
  // How many ticks fire in one pass of the loop at `now`.
  int Pass(DeadlineSchedule::Micros now) {
    int fired = 0;
    while (schedule.TakeDue(now)) ++fired;
    return fired;
  }
  DeadlineSchedule schedule;
  Timer a{"a"}, b{"b"};
};

TEST_F(ScheduleTest, TicksFallDueOnMultiplesOfTheIntervalFromTheArmInstant) {
  schedule.Arm(&a, kArm, kT);
  EXPECT_EQ(schedule.NextDue(), kArm + kT);
  EXPECT_EQ(Pass(kArm + kT - 1), 0);
  // A tick handled 7 ms late does not push the next one back.
  EXPECT_EQ(Pass(kArm + kT + 7000), 1);
  EXPECT_EQ(schedule.NextDue(), kArm + 2 * kT);
  EXPECT_EQ(Pass(kArm + 2 * kT), 1);
  EXPECT_EQ(schedule.NextDue(), kArm + 3 * kT);
}

TEST_F(ScheduleTest, ABusyThreadGetsOneLateTickAndTheMissedOnesAreDropped) {
  schedule.Arm(&a, kArm, kT);
  // Busy for three and a half intervals: one tick, then back on the grid.
  EXPECT_EQ(Pass(kArm + 3 * kT + kT / 2), 1);
  EXPECT_EQ(schedule.NextDue(), kArm + 4 * kT);
}

TEST_F(ScheduleTest, ReArmingRestartsTheCountdownAndDisarmingStopsIt) {
  schedule.Arm(&a, kArm, kT);
  schedule.Arm(&a, kArm + 30000, kT);
  EXPECT_EQ(schedule.NextDue(), kArm + 30000 + kT);
  schedule.Disarm(&a);
  EXPECT_TRUE(schedule.Empty());
  EXPECT_FALSE(schedule.NextDue().has_value());
  EXPECT_EQ(Pass(kArm + 10 * kT), 0);
}

TEST_F(ScheduleTest, TimersDueTogetherFireEarliestFirstThenInArmingOrder) {
  schedule.Arm(&b, kArm, kT);
  schedule.Arm(&a, kArm, kT);
  Timer c{"c"};
  schedule.Arm(&c, kArm, kT - 10);
  DeadlineSchedule::Micros now = kArm + kT;
  std::vector<Timer*> order;
  while (Timer* t = schedule.TakeDue(now)) order.push_back(t);
  EXPECT_EQ(order, (std::vector<Timer*>{&c, &b, &a}));
}

}  // namespace
}  // namespace pulsator::win32
