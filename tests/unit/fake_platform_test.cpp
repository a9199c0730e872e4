// The scripted platform's clock: the tests of every behaviour lean on it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/fake/fake_platform.h"

namespace pulsator {
namespace {

struct TimerFixture : ::testing::Test {
  FakePlatform platform;
  Timer timer{"t"};
  std::vector<FakePlatform::Millis> ticks;
  void SetUp() override {
    timer.SetService(&platform);
    timer.OnTimer = [this] { ticks.push_back(platform.Now()); };
  }
  void TearDown() override { timer.SetEnabled(false); }
};

TEST_F(TimerFixture, TicksFallOnDeadlinesCountedFromTheArmInstant) {
  platform.Advance(3);
  timer.SetInterval(10);
  timer.SetEnabled(true);
  platform.Advance(35);
  EXPECT_EQ(ticks, (std::vector<FakePlatform::Millis>{13, 23, 33}));
}

TEST_F(TimerFixture, ABusyThreadGetsOneLateTickAndTheMissedOnesAreDropped) {
  timer.SetInterval(10);
  timer.SetEnabled(true);
  platform.Advance(10);
  platform.Busy(37);  // deadlines 20, 30, 40 pass while busy
  platform.Advance(0);
  platform.Advance(20);
  // One late tick at 47, then back on the grid: 50, 60.
  EXPECT_EQ(ticks, (std::vector<FakePlatform::Millis>{10, 47, 50, 60}));
}

TEST_F(TimerFixture, DisabledOrZeroIntervalTimersNeverTick) {
  timer.SetInterval(0);
  timer.SetEnabled(true);
  platform.Advance(100);
  timer.SetInterval(10);
  timer.SetEnabled(false);
  platform.Advance(100);
  EXPECT_TRUE(ticks.empty());
}

TEST_F(TimerFixture, PostedMessagesRunBeforeTicksDueAtTheSameTimeAndDoEventsRunsOnlyWhatIsDue) {
  timer.SetInterval(10);
  timer.SetEnabled(true);
  std::vector<int> order;
  timer.OnTimer = [&] { order.push_back(1); };
  platform.Post(10, [&] { order.push_back(0); });
  platform.Post(15, [&] { order.push_back(2); });
  platform.Busy(10);
  platform.DoEvents();
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
  EXPECT_EQ(platform.Now(), 10);
}

}  // namespace
}  // namespace pulsator
