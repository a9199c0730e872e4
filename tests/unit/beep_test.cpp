// The beeps and blinks that confirm a start.
#include <gtest/gtest.h>

#include <vector>

#include "channels_fixture.h"

namespace pulsator {
namespace {

using namespace fixture;

// Counts the picture changes of one indicator (each is one blink step).
struct PictureWatch : ControlView {
  explicit PictureWatch(PictureBox& box) { box.SetView(this); }
  void OnPropertyChanged(Control&, Property p) override {
    if (p == Property::Picture) ++changes;
  }
  int changes = 0;
};

class BeepTest : public ChannelsTest {};

TEST_F(BeepTest, AStartBeepsFourTimesBlinksSixTimesAndEndsOnTheFormerImage) {
  StartWith();
  Picture before = win().left.indicator.GetPicture();
  PictureWatch watch(win().left.indicator);
  platform.PressHotKey(0, kF8);
  platform.RunUntil(1749);
  EXPECT_TRUE(win().auto_fire.Feedback().Ticks().Enabled());
  platform.RunUntil(1750);
  EXPECT_FALSE(win().auto_fire.Feedback().Ticks().Enabled());
  platform.RunUntil(5000);
  EXPECT_EQ(platform.beeps, (std::vector<FakePlatform::Millis>{250, 500, 750, 1000}));
  EXPECT_EQ(watch.changes, 6);
  EXPECT_EQ(win().left.indicator.GetPicture(), before);
}

TEST_F(BeepTest, WithoutSoundTheIndicatorStillBlinksSixTimes) {
  StartWith({{"Beep", "0"}});
  ASSERT_EQ(win().sound_box.Value(), 0);
  PictureWatch watch(win().left.indicator);
  platform.PressHotKey(0, kF8);
  platform.Advance(3000);
  EXPECT_TRUE(platform.beeps.empty());
  EXPECT_EQ(watch.changes, 6);
}

TEST_F(BeepTest, StartingTheSecondChannelRestartsTheSequenceAndBlinksBoth) {
  StartWith();
  PictureWatch left(win().left.indicator);
  PictureWatch right(win().right.indicator);
  platform.PressHotKey(0, kF8);
  platform.Advance(600);  // beeps at 250 and 500, two blinks
  platform.PressHotKey(0, kF9);
  platform.Advance(3000);
  // The timer keeps its phase (750, 1000, ...) with the counter back at 12.
  EXPECT_EQ(platform.beeps, (std::vector<FakePlatform::Millis>{250, 500, 750, 1000, 1250, 1500}));
  EXPECT_EQ(left.changes, 2 + 6);
  EXPECT_EQ(right.changes, 6);
}

TEST_F(BeepTest, AStopEndsTheSequenceAndLeavesTheIndicatorAsTheLastBlinkLeftIt) {
  StartWith();
  Picture before = win().left.indicator.GetPicture();
  platform.PressHotKey(0, kF8);
  platform.Advance(300);  // one blink
  platform.PressHotKey(0, kF8);
  std::size_t beeps = platform.beeps.size();
  platform.Advance(3000);
  EXPECT_FALSE(win().auto_fire.Feedback().Ticks().Enabled());
  EXPECT_EQ(platform.beeps.size(), beeps);
  EXPECT_NE(win().left.indicator.GetPicture(), before);
}

TEST_F(BeepTest, AStopOfOneChannelEndsTheSequenceWhileTheOtherRuns) {
  StartWith();
  platform.PressHotKey(0, kF8);
  platform.PressHotKey(0, kF9);
  platform.PressHotKey(0, kF9);
  EXPECT_TRUE(win().auto_fire.ClickTimer(win().left).Enabled());
  EXPECT_FALSE(win().auto_fire.Feedback().Ticks().Enabled());
}

}  // namespace
}  // namespace pulsator
