// The deadline scheduler every back end runs its timers through: deadlines
// on the arm grid, late ticks, the order of timers due together, and ticks
// that change the schedule while it runs.
#include "platform/deadline_scheduler.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/timer.h"

namespace pulsator {
namespace {

using Nanos = DeadlineScheduler::Nanos;
using Fired = std::vector<std::pair<Nanos, int>>;  // (RunDue's now, timer number)

// Three timers with no service of their own: the scheduler alone decides
// when they fire. A fresh timer is enabled, so Fire() runs its handler.
class SchedulerTest : public ::testing::Test {
 protected:
  SchedulerTest() {
    for (int i = 0; i < 3; ++i) timers[i].OnTimer = [this, i] { fired.emplace_back(now, i); };
  }
  void Run(Nanos at) {
    now = at;
    scheduler.RunDue(at);
  }

  DeadlineScheduler scheduler;
  std::array<Timer, 3> timers{Timer("t0"), Timer("t1"), Timer("t2")};
  Fired fired;
  Nanos now = 0;
};

struct Step {
  enum Op { Arm, Disarm, Run } op;
  int timer;  // Arm, Disarm
  Nanos at;   // Arm: the arm instant; Run: RunDue's now
  Nanos interval;
};
Step ArmAt(int timer, Nanos at, Nanos interval) { return {Step::Arm, timer, at, interval}; }
Step DisarmOf(int timer) { return {Step::Disarm, timer, 0, 0}; }
Step RunAt(Nanos at) { return {Step::Run, 0, at, 0}; }

struct ScheduleCase {
  const char* what;
  std::vector<Step> steps;
  Fired fired;
  std::optional<Nanos> next_due;  // after the last step
};

TEST_F(SchedulerTest, ScheduleTable) {
  const ScheduleCase cases[] = {
      {"ticks fall on the grid counted from the arm instant",
       {ArmAt(0, 3, 10), RunAt(12), RunAt(13), RunAt(22), RunAt(23), RunAt(33)},
       {{13, 0}, {23, 0}, {33, 0}},
       43},
      {"a late tick fires once and the missed deadlines are dropped",
       {ArmAt(0, 0, 10), RunAt(10), RunAt(47), RunAt(49), RunAt(50)},
       {{10, 0}, {47, 0}, {50, 0}},
       60},
      {"a tick on a later deadline fires once and the grid goes on after it",
       {ArmAt(0, 0, 10), RunAt(30)},
       {{30, 0}},
       40},
      {"earliest deadline first, ties in arming order",
       {ArmAt(0, 0, 30), ArmAt(1, 5, 10), ArmAt(2, 0, 15), RunAt(40)},
       {{40, 1}, {40, 2}, {40, 0}},
       45},  // t1's grid: 5, 15, ... 45
      {"re-arming restarts the grid",
       {ArmAt(0, 0, 10), RunAt(10), ArmAt(0, 14, 10), RunAt(20), RunAt(23), RunAt(24)},
       {{10, 0}, {24, 0}},
       34},
      {"a re-armed timer goes behind the others of its tie",
       {ArmAt(0, 0, 10), ArmAt(1, 0, 10), ArmAt(0, 0, 10), RunAt(10)},
       {{10, 1}, {10, 0}},
       20},
      {"a disarmed timer never fires",
       {ArmAt(0, 0, 10), ArmAt(1, 0, 20), DisarmOf(0), RunAt(100)},
       {{100, 1}},
       120},
      {"nothing armed, nothing due",
       {ArmAt(0, 0, 10), DisarmOf(0), RunAt(10)},
       {},
       std::nullopt},
      {"an interval below one is taken as one",
       {ArmAt(0, 5, 0), RunAt(5), RunAt(6)},
       {{6, 0}},
       7},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (Timer& t : timers) scheduler.Disarm(t);
    fired.clear();
    for (const Step& s : c.steps) {
      switch (s.op) {
        case Step::Arm: scheduler.Arm(timers[s.timer], s.at, s.interval); break;
        case Step::Disarm: scheduler.Disarm(timers[s.timer]); break;
        case Step::Run: Run(s.at); break;
      }
    }
    EXPECT_EQ(fired, c.fired);
    EXPECT_EQ(scheduler.NextDue(), c.next_due);
    EXPECT_EQ(scheduler.Empty(), !c.next_due.has_value());
  }
}

TEST_F(SchedulerTest, TakeDueHandsOutOneTimerAtATimeWithItsDeadlineMovedOn) {
  scheduler.Arm(timers[0], 0, 10);
  scheduler.Arm(timers[1], 0, 4);
  EXPECT_EQ(scheduler.TakeDue(3), nullptr);
  EXPECT_EQ(scheduler.TakeDue(10), &timers[1]);  // due at 4
  EXPECT_EQ(scheduler.NextDue(), Nanos{10});     // t1 moved to 12, t0 still at 10
  EXPECT_EQ(scheduler.TakeDue(10), &timers[0]);
  EXPECT_EQ(scheduler.TakeDue(10), nullptr);
  EXPECT_EQ(scheduler.NextDue(), Nanos{12});
  EXPECT_TRUE(fired.empty()) << "taking a timer does not fire it";
}

TEST_F(SchedulerTest, ATickThatReArmsItselfFiresOncePerRun) {
  scheduler.Arm(timers[0], 0, 10);
  scheduler.Arm(timers[1], 0, 10);
  timers[0].OnTimer = [this] {
    fired.emplace_back(now, 0);
    scheduler.Arm(timers[0], now, 10);  // a handler that restarts its own timer
  };
  Run(10);
  Run(15);
  Run(20);
  EXPECT_EQ(fired, (Fired{{10, 0}, {10, 1}, {20, 1}, {20, 0}}));
}

TEST_F(SchedulerTest, ATickThatRestartsOrStopsAnotherTimerTakesItsTickAway) {
  scheduler.Arm(timers[0], 0, 10);
  scheduler.Arm(timers[1], 0, 10);
  scheduler.Arm(timers[2], 0, 10);
  bool first = true;
  timers[0].OnTimer = [this, &first] {
    fired.emplace_back(now, 0);
    if (!first) return;
    first = false;
    scheduler.Arm(timers[1], now + 3, 10);  // restarted a little later: due at 23
    scheduler.Disarm(timers[2]);
  };
  Run(10);
  EXPECT_EQ(fired, (Fired{{10, 0}}));
  Run(20);
  Run(23);
  EXPECT_EQ(fired, (Fired{{10, 0}, {20, 0}, {23, 1}}));
}

TEST_F(SchedulerTest, ANestedRunFromATickFiresEachDueTimerOnceInAll) {
  scheduler.Arm(timers[0], 0, 10);
  scheduler.Arm(timers[1], 0, 10);
  scheduler.Arm(timers[2], 0, 10);
  std::vector<int> depth_of_fire;
  int depth = 0;
  for (int i = 0; i < 3; ++i)
    timers[i].OnTimer = [this, i, &depth, &depth_of_fire] {
      fired.emplace_back(now, i);
      depth_of_fire.push_back(depth);
      // The first tick lets waiting events run, as a handler's event turn does.
      if (i == 0) {
        ++depth;
        scheduler.RunDue(now);
        --depth;
      }
    };
  Run(10);
  EXPECT_EQ(fired, (Fired{{10, 0}, {10, 1}, {10, 2}}));
  EXPECT_EQ(depth_of_fire, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(scheduler.NextDue(), Nanos{20});
}

}  // namespace
}  // namespace pulsator
