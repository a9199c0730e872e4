// Start and stop of the channels by their hot keys, the click ticks and the
// window's run display.
#include <gtest/gtest.h>

#include <vector>

#include "channels_fixture.h"

namespace pulsator {
namespace {

using namespace fixture;

class EngineTest : public ChannelsTest {};

TEST_F(EngineTest, HotKeyStartsAtOnceClicksEachIntervalAndStopReleasesOnceAndBeeps) {
  StartWith();
  ASSERT_TRUE(platform.PressHotKey(0, kF8));
  EXPECT_EQ(Title(), "[F8] AutoFire: ON! Pulsator 1.04");
  EXPECT_TRUE(form().RunningLabel.Visible());
  EXPECT_EQ(form().Label10.ForeColor(), kGreen);
  EXPECT_EQ(form().Timer1.Interval(), 100);

  platform.Advance(350);
  ASSERT_TRUE(platform.PressHotKey(0, kF8));
  platform.Advance(1000);

  Events expected;
  for (int t : {0, 100, 200, 300}) {
    expected.emplace_back(t, kLeftDown);
    expected.emplace_back(t, kLeftUp);
  }
  expected.emplace_back(350, kLeftUp);
  EXPECT_EQ(Mouse(), expected);
  // One beep of the start sequence at 250, then the stop's own beep.
  EXPECT_EQ(platform.beeps, (std::vector<FakePlatform::Millis>{250, 350}));
  EXPECT_EQ(Title(), "Pulsator 1.04 (Stopped)");
  EXPECT_FALSE(form().RunningLabel.Visible());
  EXPECT_EQ(form().Label10.ForeColor(), kRed);
  EXPECT_FALSE(form().BeepTimer.Enabled());
}

TEST_F(EngineTest, HoldModeReleasesThenPressesAtEachTickAndTheStopLeavesTheButtonUp) {
  StartWith({{"LeftButtonHold", "1"}});
  platform.PressHotKey(0, kF8);
  platform.Advance(150);
  platform.PressHotKey(0, kF8);
  EXPECT_EQ(Mouse(), (Events{{0, kLeftUp}, {0, kLeftDown}, {100, kLeftUp}, {100, kLeftDown},
                             {150, kLeftUp}}));
  EXPECT_FALSE(form().ButtonHeld[0]);
}

TEST_F(EngineTest, BothChannelsShareTheTitleAndStoppingOneKeepsTheOthersPart) {
  StartWith();
  platform.PressHotKey(0, kF8);
  platform.PressHotKey(0, kF9);
  EXPECT_EQ(Title(), "[F8] / [F9] AutoFire: ON! Pulsator 1.04");

  platform.Advance(10);
  platform.PressHotKey(0, kF8);
  EXPECT_EQ(Title(), "[F9] AutoFire: ON! Pulsator 1.04");
  // Hidden by the toggle, back with the right channel's next tick at 250.
  EXPECT_FALSE(form().RunningLabel.Visible());
  platform.RunUntil(249);
  EXPECT_FALSE(form().RunningLabel.Visible());
  platform.RunUntil(250);
  EXPECT_TRUE(form().RunningLabel.Visible());
}

TEST_F(EngineTest, StopBeepsAlwaysForTheLeftButOnlyWithSoundForTheRight) {
  StartWith({{"Beep", "0"}});
  form().BeepSoundCheck.SetValue(0);
  platform.PressHotKey(0, kF8);
  platform.PressHotKey(0, kF9);
  platform.PressHotKey(0, kF9);
  EXPECT_TRUE(platform.beeps.empty());
  platform.PressHotKey(0, kF8);
  EXPECT_EQ(platform.beeps.size(), 1u);
}

TEST_F(EngineTest, RunningLocksTheIntervalAndAllSectionsUntilEveryChannelStops) {
  StartWith();
  Form1& f = form();
  platform.PressHotKey(0, kF9);
  EXPECT_TRUE(f.HScroll1.Enabled());
  EXPECT_TRUE(f.ShowIntervalTxt.Enabled());
  EXPECT_FALSE(f.HScroll2.Enabled());
  EXPECT_FALSE(f.Text5.Enabled());
  for (Control* c : std::vector<Control*>{&f.Frame2, &f.Frame4, &f.HoldLeftcheck, &f.HoldRightcheck})
    EXPECT_FALSE(c->Enabled()) << c->Name();
  EXPECT_FALSE(f.ClickLabelBtn1.Visible());
  EXPECT_FALSE(f.ClickLabelBtn2.Visible());

  platform.PressHotKey(0, kF9);
  for (Control* c : std::vector<Control*>{&f.HScroll2, &f.Text5, &f.Frame2, &f.Frame4,
                                          &f.HoldLeftcheck, &f.HoldRightcheck})
    EXPECT_TRUE(c->Enabled()) << c->Name();
  EXPECT_TRUE(f.ClickLabelBtn1.Visible());
  EXPECT_TRUE(f.ClickLabelBtn2.Visible());
}

TEST_F(EngineTest, TickPriorityIsRaisedWhileAnyChannelRuns) {
  StartWith();
  EXPECT_FALSE(platform.tick_priority_raised);
  struct Step { std::uint32_t key; bool raised; };
  // Left on, right on, left off (right still runs), right off.
  for (Step step : {Step{kF8, true}, Step{kF9, true}, Step{kF8, true}, Step{kF9, false}}) {
    platform.PressHotKey(0, step.key);
    EXPECT_EQ(platform.tick_priority_raised, step.raised) << "after key " << step.key;
    platform.Advance(30);
  }
  // A hot key for a switched-off channel starts nothing and raises nothing.
  form().Option1.SetValue(0);
  platform.PressHotKey(0, kF8);
  EXPECT_FALSE(platform.tick_priority_raised);
}

TEST_F(EngineTest, AHotKeyForASwitchedOffChannelOnlyResetsTheFeedbackAndHidesTheLabel) {
  StartWith();
  platform.PressHotKey(0, kF8);
  platform.Advance(520);  // two beeps of the sequence are done
  form().RightButtonOpt.SetValue(0);
  std::size_t mouse_before = platform.mouse.size();
  std::size_t beeps_before = platform.beeps.size();

  platform.PressHotKey(0, kF9);
  EXPECT_EQ(form().BeepCount, 12);
  EXPECT_FALSE(form().Timer2.Enabled());
  EXPECT_FALSE(form().RunningLabel.Visible());
  EXPECT_EQ(platform.mouse.size(), mouse_before);
  EXPECT_EQ(platform.beeps.size(), beeps_before);
  EXPECT_EQ(Title(), "[F8] AutoFire: ON! Pulsator 1.04");
  platform.Advance(80);  // the left tick at 600 shows the label again
  EXPECT_TRUE(form().RunningLabel.Visible());
}

TEST_F(EngineTest, ASwitchedOffRunningChannelKeepsClickingAndItsHotKeyLeavesItAlone) {
  StartWith();
  platform.PressHotKey(0, kF8);
  form().Option1.SetValue(0);
  platform.PressHotKey(0, kF8);
  EXPECT_TRUE(form().Timer1.Enabled());
  std::size_t before = platform.mouse.size();
  platform.Advance(200);
  EXPECT_EQ(platform.mouse.size(), before + 4);
}

TEST_F(EngineTest, AHotKeyWaitingDuringAToggleIsHandledInsideItBeforeTheTitleIsBuilt) {
  StartWith();
  platform.PostHotKey(0, kF8);
  platform.PostHotKey(0, kF9);
  platform.Advance(0);
  EXPECT_TRUE(form().Timer1.Enabled());
  EXPECT_TRUE(form().Timer2.Enabled());
  EXPECT_EQ(Title(), "[F8] / [F9] AutoFire: ON! Pulsator 1.04");
}

TEST_F(EngineTest, TheTitleNamesEachRunningHotKeyAsItsLabelShowsIt) {
  StartWith();
  // Ctrl + F9 captured for the right channel, the area then shown anew.
  form().Label5.RaiseClick();
  int key = 0x78;
  form().Text3.KeyDown(key, 2);
  form().Label5.RaiseClick();
  form().Combo3.SetListIndex(90);
  ASSERT_EQ(form().Label5.Caption(), "CTRL + F9");
  form().StartAction(false);
  form().StartAction(true);
  EXPECT_EQ(Title(), "[F8] / [CTRL + F9] AutoFire: ON! Pulsator 1.04");
}

TEST_F(EngineTest, StartActionLeavesTheCallersFlagAlone) {
  StartWith();
  const bool right = true;
  form().StartAction(right);
  EXPECT_TRUE(form().Timer2.Enabled());
  EXPECT_FALSE(form().Timer1.Enabled());
}

}  // namespace
}  // namespace pulsator
