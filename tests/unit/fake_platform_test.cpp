// The scripted platform's clock and hot keys: the tests of every behaviour
// lean on them.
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

TEST_F(TimerFixture, PostedEventsRunBeforeTicksDueAtTheSameTimeAndAnEventTurnRunsOnlyWhatIsDue) {
  timer.SetInterval(10);
  timer.SetEnabled(true);
  std::vector<int> order;
  timer.OnTimer = [&] { order.push_back(1); };
  platform.Post(10, [&] { order.push_back(0); });
  platform.Post(15, [&] { order.push_back(2); });
  platform.Busy(10);
  int turns = platform.pending_event_turns;
  platform.ProcessPendingEvents();
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
  EXPECT_EQ(platform.Now(), 10);
  EXPECT_EQ(platform.pending_event_turns, turns + 1);
}

TEST(FakeHotKeyTest, RegistrationResultsFollowTheKeyboardAndOtherHolders) {
  constexpr VirtualKey kPause{19}, kEnd{35}, kF8{119};
  FakePlatform platform;
  platform.TakeHotKey(kModControl, kPause);
  platform.RemoveKey(kF8);
  struct Case {
    const char* what;
    int id;
    std::uint8_t modifiers;
    VirtualKey key;
    HotKeyResult expected;
  } cases[] = {
      {"free combination", 0, 0, kPause, HotKeyResult::Registered},
      {"held by another program", 1, kModControl, kPause, HotKeyResult::Taken},
      {"held by another id of ours", 1, 0, kPause, HotKeyResult::Taken},
      {"an id holds one key", 0, 0, kEnd, HotKeyResult::Taken},
      {"no such key on this keyboard", 1, 0, kF8, HotKeyResult::NotAvailable},
      {"no such key, whatever the modifiers", 1, kModShift, kF8, HotKeyResult::NotAvailable},
      {"another id, another key", 1, kModShift, kEnd, HotKeyResult::Registered},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform.Register(c.id, c.modifiers, c.key), c.expected) << c.what;
  EXPECT_EQ(platform.RegisteredCount(), 2);
  EXPECT_TRUE(platform.IsRegistered(0, kPause));
  EXPECT_TRUE(platform.IsRegistered(kModShift, kEnd));

  platform.Unregister(0);
  EXPECT_FALSE(platform.IsRegistered(0, kPause));
  EXPECT_EQ(platform.Register(0, 0, kEnd), HotKeyResult::Registered)
      << "an unregistered id takes a new key";
}

TEST(FakeHotKeyTest, APressReachesTheHandlerWithItsIdOnlyWhileRegistered) {
  constexpr VirtualKey kA{65};
  FakePlatform platform;
  std::vector<int> pressed;
  platform.SetPressHandler([&](int id) { pressed.push_back(id); });
  ASSERT_EQ(platform.Register(7, kModAlt, kA), HotKeyResult::Registered);
  EXPECT_TRUE(platform.PressHotKey(kModAlt, kA));
  EXPECT_FALSE(platform.PressHotKey(0, kA)) << "without its modifier it is another key";
  EXPECT_TRUE(platform.PostHotKey(kModAlt, kA));
  EXPECT_EQ(pressed, std::vector<int>{7}) << "a posted press waits for the loop";
  platform.ProcessPendingEvents();
  EXPECT_EQ(pressed, (std::vector<int>{7, 7}));
  platform.Unregister(7);
  EXPECT_FALSE(platform.PressHotKey(kModAlt, kA));
  EXPECT_EQ(pressed.size(), 2u);
}

}  // namespace
}  // namespace pulsator
