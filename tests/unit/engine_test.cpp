// Start and stop of the channels by their hot keys, the click ticks and the
// window's run display.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "channels_fixture.h"

namespace pulsator {
namespace {

using namespace fixture;

class EngineTest : public ChannelsTest {};

TEST_F(EngineTest, AHotKeyTheDesktopFiresWithAnotherKeyIsNamedByThatKeyInTheLabelAndTitle) {
  // The user gave the left hot key F12 in the desktop's shortcut settings.
  platform.changed_triggers[kLeftChannel.hot_key_id] = "F12";
  StartWith();
  EXPECT_EQ(win().left.hotkey_label.Caption(), "F12");
  EXPECT_EQ(win().right.hotkey_label.Caption(), "F9");
  ASSERT_TRUE(platform.PressHotKey(0, kF8));
  EXPECT_EQ(Title(), "[F12] AutoFire: ON! Pulsator 1.04");
  ASSERT_TRUE(platform.PressHotKey(0, kF8));

  // A Save registers anew: still F12, and the file keeps the asked F8.
  win().save_button.RaiseClick();
  EXPECT_EQ(win().left.hotkey_label.Caption(), "F12");
  EXPECT_NE(IniText().find("ButtonNr=89"), std::string::npos) << IniText();
  // The user sets it back in the desktop: the next registration shows F8.
  platform.changed_triggers.clear();
  win().save_button.RaiseClick();
  EXPECT_EQ(win().left.hotkey_label.Caption(), "F8");
  ASSERT_TRUE(platform.PressHotKey(0, kF8));
  EXPECT_EQ(Title(), "[F8] AutoFire: ON! Pulsator 1.04");
}

TEST_F(EngineTest, HotKeyStartsAtOnceClicksEachIntervalAndStopReleasesOnceAndBeeps) {
  StartWith();
  ASSERT_TRUE(platform.PressHotKey(0, kF8));
  EXPECT_EQ(Title(), "[F8] AutoFire: ON! Pulsator 1.04");
  EXPECT_TRUE(win().running_label.Visible());
  EXPECT_EQ(win().left.hotkey_label.ForeColor(), kGreen);
  EXPECT_EQ(win().auto_fire.ClickTimer(win().left).Interval(), 100);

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
  EXPECT_FALSE(win().running_label.Visible());
  EXPECT_EQ(win().left.hotkey_label.ForeColor(), kRed);
  EXPECT_FALSE(win().auto_fire.Feedback().Ticks().Enabled());
}

TEST_F(EngineTest, TheEnginesTimersRestUntilAStartAndTheFeedbackStepsEveryQuarterSecond) {
  StartWith();
  for (Channel* c : {&win().left, &win().right})
    EXPECT_FALSE(win().auto_fire.ClickTimer(*c).Enabled()) << c->traits.control_prefix;
  EXPECT_FALSE(win().auto_fire.Feedback().Ticks().Enabled());
  EXPECT_EQ(win().auto_fire.Feedback().Ticks().Interval(), 250);
  EXPECT_FALSE(win().intervals.PreviewTimer().Enabled());
}

TEST_F(EngineTest, TheRunStateFollowsTheWindowsIntervalHoldModeAndHotKey) {
  StartWith({{"LeftButtonHold", "1"}});
  Channel& left = win().left;
  EXPECT_EQ(left.run.interval_ms, 100);
  EXPECT_TRUE(left.run.hold);
  EXPECT_EQ(left.run.key_caption, "F8");
  EXPECT_FALSE(left.run.running);
  left.interval_slider.SetValue(450);
  left.hold_box.UserClick();
  EXPECT_EQ(left.run.interval_ms, 450);
  EXPECT_FALSE(left.run.hold);
  platform.PressHotKey(0, kF8);
  EXPECT_TRUE(left.run.running);
  platform.PressHotKey(0, kF8);
  EXPECT_FALSE(left.run.running);
}

// The engine works from the run state alone: the slider and the hot-key
// label are the window's, and only the window turns them into run state.
TEST_F(EngineTest, TheEngineClicksAtTheRunStatesIntervalAndNamesTheRunStatesKey) {
  StartWith();
  Channel& left = win().left;
  left.run.interval_ms = 300;
  left.run.key_caption = "CTRL + F8";
  platform.PressHotKey(0, kF8);
  EXPECT_EQ(Title(), "[CTRL + F8] AutoFire: ON! Pulsator 1.04");
  EXPECT_EQ(win().auto_fire.ClickTimer(left).Interval(), 300);
  platform.Advance(650);
  std::vector<FakePlatform::Millis> downs;
  for (const auto& [t, event] : Mouse())
    if (event == kLeftDown) downs.push_back(t);
  EXPECT_EQ(downs, (std::vector<FakePlatform::Millis>{0, 300, 600}));
  EXPECT_EQ(left.interval_slider.Value(), 100);
  EXPECT_EQ(left.hotkey_label.Caption(), "F8");
}

TEST_F(EngineTest, TheTicksCountFromTheStartEvenWhenTheFirstClickTakesTime) {
  StartWith();
  // The thread waits 40 ms for the CPU while it sends the start's first click.
  bool first = true;
  platform.on_mouse = [&](const FakePlatform::MouseRecord&) {
    if (std::exchange(first, false)) platform.Busy(40);
  };
  ASSERT_TRUE(platform.PressHotKey(0, kF8));
  platform.Advance(250);
  std::vector<FakePlatform::Millis> downs;
  for (const auto& [t, event] : Mouse())
    if (event == kLeftDown) downs.push_back(t);
  EXPECT_EQ(downs, (std::vector<FakePlatform::Millis>{0, 100, 200}));
}

TEST_F(EngineTest, HoldModeReleasesThenPressesAtEachTickAndTheStopLeavesTheButtonUp) {
  StartWith({{"LeftButtonHold", "1"}});
  platform.PressHotKey(0, kF8);
  platform.Advance(150);
  platform.PressHotKey(0, kF8);
  EXPECT_EQ(Mouse(), (Events{{0, kLeftUp}, {0, kLeftDown}, {100, kLeftUp}, {100, kLeftDown},
                             {150, kLeftUp}}));
  EXPECT_FALSE(win().left.button_held);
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
  EXPECT_FALSE(win().running_label.Visible());
  platform.RunUntil(249);
  EXPECT_FALSE(win().running_label.Visible());
  platform.RunUntil(250);
  EXPECT_TRUE(win().running_label.Visible());
}

TEST_F(EngineTest, StopBeepsAlwaysForTheLeftButOnlyWithSoundForTheRight) {
  StartWith({{"Beep", "0"}});
  win().sound_box.SetValue(0);
  platform.PressHotKey(0, kF8);
  platform.PressHotKey(0, kF9);
  platform.PressHotKey(0, kF9);
  EXPECT_TRUE(platform.beeps.empty());
  platform.PressHotKey(0, kF8);
  EXPECT_EQ(platform.beeps.size(), 1u);
}

TEST_F(EngineTest, RunningLocksTheIntervalAndAllSectionsUntilEveryChannelStops) {
  StartWith();
  MainWindow& w = win();
  platform.PressHotKey(0, kF9);
  EXPECT_TRUE(w.left.interval_slider.Enabled());
  EXPECT_TRUE(w.left.interval_text.Enabled());
  EXPECT_FALSE(w.right.interval_slider.Enabled());
  EXPECT_FALSE(w.right.interval_text.Enabled());
  for (Control* c : std::vector<Control*>{&w.left.section, &w.right.section, &w.left.hold_box,
                                          &w.right.hold_box})
    EXPECT_FALSE(c->Enabled()) << c->Name();
  EXPECT_FALSE(w.left.edit_button.Visible());
  EXPECT_FALSE(w.right.edit_button.Visible());

  platform.PressHotKey(0, kF9);
  for (Control* c : std::vector<Control*>{&w.right.interval_slider, &w.right.interval_text,
                                          &w.left.section, &w.right.section, &w.left.hold_box,
                                          &w.right.hold_box})
    EXPECT_TRUE(c->Enabled()) << c->Name();
  EXPECT_TRUE(w.left.edit_button.Visible());
  EXPECT_TRUE(w.right.edit_button.Visible());
}

TEST_F(EngineTest, TickPriorityIsRaisedWhileAnyChannelRuns) {
  StartWith();
  EXPECT_FALSE(platform.tick_priority_raised);
  struct Step { VirtualKey key; bool raised; };
  // Left on, right on, left off (right still runs), right off.
  for (Step step : {Step{kF8, true}, Step{kF9, true}, Step{kF8, true}, Step{kF9, false}}) {
    platform.PressHotKey(0, step.key);
    EXPECT_EQ(platform.tick_priority_raised, step.raised) << "after key " << int{CodeOf(step.key)};
    platform.Advance(30);
  }
  // A hot key for a switched-off channel starts nothing and raises nothing.
  win().left.enable_box.SetValue(0);
  platform.PressHotKey(0, kF8);
  EXPECT_FALSE(platform.tick_priority_raised);
}

// What the window shows while a hot key is handled: the button event that
// answers it (a start's first click, a stop's release) leaves before any of
// it changes, so that nothing the window does can delay it.
struct Shown {
  std::string title;
  Color label_color;
  bool running_label;
  bool tick_priority;
  bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os) {
  *os << "{\"" << s.title << "\", color " << s.label_color << ", running " << s.running_label
      << ", priority " << s.tick_priority << "}";
}

struct AnswerCase {
  const char* what;
  bool right;
  bool hold;
  bool stop;
  ButtonEvent answer;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.what; }

class AnswerFirstTest : public ChannelsTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerFirstTest, TheAnsweringButtonEventLeavesBeforeTheWindowChanges) {
  const AnswerCase& c = GetParam();
  StartWith({{"RightButtonHold", c.hold ? "1" : "0"}});
  Channel& channel = c.right ? win().right : win().left;
  VirtualKey key = c.right ? kF9 : kF8;
  auto shown = [&] {
    return Shown{Title(), channel.hotkey_label.ForeColor(), win().running_label.Visible(),
                 platform.tick_priority_raised};
  };
  if (c.stop) {
    ASSERT_TRUE(platform.PressHotKey(0, key));
    platform.Advance(30);
  }
  Shown before = shown();
  std::optional<Shown> at_answer;
  platform.on_mouse = [&](const FakePlatform::MouseRecord& m) {
    if (!at_answer && m.event == c.answer) at_answer = shown();
  };
  ASSERT_TRUE(platform.PressHotKey(0, key));
  platform.on_mouse = nullptr;
  ASSERT_TRUE(at_answer.has_value()) << "no answering button event";
  EXPECT_EQ(*at_answer, before);
  EXPECT_NE(shown(), before) << "the key changed nothing in the window";
  EXPECT_EQ(channel.Running(), !c.stop);
}

INSTANTIATE_TEST_SUITE_P(
    StartsAndStops, AnswerFirstTest,
    ::testing::Values(AnswerCase{"left_start", false, false, false, kLeftDown},
                      AnswerCase{"left_stop", false, false, true, kLeftUp},
                      AnswerCase{"right_hold_start", true, true, false, kRightDown},
                      AnswerCase{"right_hold_stop", true, true, true, kRightUp}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.what); });

TEST_F(EngineTest, AHotKeyForASwitchedOffChannelOnlyResetsTheFeedbackAndHidesTheLabel) {
  StartWith();
  platform.PressHotKey(0, kF8);
  platform.Advance(520);  // two beeps of the sequence are done
  win().right.enable_box.SetValue(0);
  std::size_t mouse_before = platform.mouse.size();
  std::size_t beeps_before = platform.beeps.size();

  platform.PressHotKey(0, kF9);
  EXPECT_EQ(win().auto_fire.Feedback().Count(), 12);
  EXPECT_FALSE(win().auto_fire.ClickTimer(win().right).Enabled());
  EXPECT_FALSE(win().running_label.Visible());
  EXPECT_EQ(platform.mouse.size(), mouse_before);
  EXPECT_EQ(platform.beeps.size(), beeps_before);
  EXPECT_EQ(Title(), "[F8] AutoFire: ON! Pulsator 1.04");
  platform.Advance(80);  // the left tick at 600 shows the label again
  EXPECT_TRUE(win().running_label.Visible());
}

TEST_F(EngineTest, ASwitchedOffRunningChannelKeepsClickingAndItsHotKeyLeavesItAlone) {
  StartWith();
  platform.PressHotKey(0, kF8);
  win().left.enable_box.SetValue(0);
  platform.PressHotKey(0, kF8);
  EXPECT_TRUE(win().auto_fire.ClickTimer(win().left).Enabled());
  std::size_t before = platform.mouse.size();
  platform.Advance(200);
  EXPECT_EQ(platform.mouse.size(), before + 4);
}

TEST_F(EngineTest, AHotKeyWaitingDuringAToggleIsHandledInsideItBeforeTheTitleIsBuilt) {
  StartWith();
  platform.PostHotKey(0, kF8);
  platform.PostHotKey(0, kF9);
  platform.Advance(0);
  EXPECT_TRUE(win().auto_fire.ClickTimer(win().left).Enabled());
  EXPECT_TRUE(win().auto_fire.ClickTimer(win().right).Enabled());
  EXPECT_EQ(Title(), "[F8] / [F9] AutoFire: ON! Pulsator 1.04");
}

TEST_F(EngineTest, TheTitleNamesEachRunningHotKeyAsItsLabelShowsIt) {
  StartWith();
  // Ctrl + F9 captured for the right channel, the area then shown anew.
  win().right.hotkey_label.RaiseClick();
  VirtualKey key = kF9;
  win().right.capture_box.KeyDown(key, 2);
  win().right.hotkey_label.RaiseClick();
  win().right.key_list.SetListIndex(90);
  ASSERT_EQ(win().right.hotkey_label.Caption(), "CTRL + F9");
  win().auto_fire.Toggle(win().left);
  win().auto_fire.Toggle(win().right);
  EXPECT_EQ(Title(), "[F8] / [CTRL + F9] AutoFire: ON! Pulsator 1.04");
}

TEST_F(EngineTest, AToggleActsOnTheChannelItIsGivenOnly) {
  StartWith();
  win().auto_fire.Toggle(win().right);
  EXPECT_TRUE(win().auto_fire.ClickTimer(win().right).Enabled());
  EXPECT_FALSE(win().auto_fire.ClickTimer(win().left).Enabled());
  EXPECT_EQ(Mouse(), (Events{{0, kRightDown}, {0, kRightUp}}));
}

// The hot-key handler is in place from the start, before any message box:
// a press while start-up's registration error is open (a modal box, whose
// loop dispatches the hot key) toggles its channel there and then.
TEST_F(EngineTest, AHotKeyPressedWhileTheRegistrationErrorIsOpenTogglesItsChannel) {
  std::vector<std::string> titles_in_box;
  platform.on_message_box = [&](const FakePlatform::MessageRecord&) {
    platform.Advance(10);
    ASSERT_TRUE(platform.PressHotKey(0, kF8));
    platform.Advance(250);  // clicking goes on while the box is open
    titles_in_box.push_back(Title());
    ASSERT_TRUE(platform.PressHotKey(0, kF8));
    titles_in_box.push_back(Title());
  };
  StartWith({{"RightButtonNr", "89"}});  // the right channel's F8 is the left one's: taken
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text,
            "Error registering Hotkey!\rHave you started the program twice?");
  EXPECT_EQ(titles_in_box, (std::vector<std::string>{"[F8] AutoFire: ON! Pulsator 1.04",
                                                     "Pulsator 1.04 (Stopped)"}));
  EXPECT_EQ(Mouse(), (Events{{10, kLeftDown}, {10, kLeftUp}, {110, kLeftDown}, {110, kLeftUp},
                             {210, kLeftDown}, {210, kLeftUp}, {260, kLeftUp}}));
  EXPECT_EQ(Title(), "Pulsator 1.04 (Stopped)") << "the load after the box keeps the toggles' title";
  EXPECT_TRUE(win().Window().Visible());
  ASSERT_TRUE(platform.PressHotKey(0, kF8));
  EXPECT_TRUE(win().left.Running()) << "the key works on after the box";
}

// A game run as administrator drops our clicks without a word (Windows);
// the title says so while the channels run, and the clicks go on, so they
// reach the game once the tool runs as administrator too or another window
// comes to the front.
const std::string kBlocked = " \xE2\x80\x93 clicks blocked: the game runs as administrator";

TEST_F(EngineTest, AStartInFrontOfAWindowOutOfReachSaysSoInTheTitle) {
  StartWith();
  platform.input_reaches_foreground = false;
  platform.PressHotKey(0, kF8);
  EXPECT_EQ(Title(), "[F8] AutoFire: ON! Pulsator 1.04" + kBlocked);
  EXPECT_EQ(Mouse(), (Events{{0, kLeftDown}, {0, kLeftUp}})) << "the clicks are still sent";
  EXPECT_TRUE(platform.messages.empty()) << "no box takes the focus from the game";
  platform.PressHotKey(0, kF8);
  EXPECT_EQ(Title(), "Pulsator 1.04 (Stopped)") << "nothing clicks, nothing is blocked";
}

TEST_F(EngineTest, TheNoticeFollowsTheWindowInFrontAtEveryTick) {
  StartWith();
  platform.PressHotKey(0, kF8);
  platform.PressHotKey(0, kF9);
  const std::string running = "[F8] / [F9] AutoFire: ON! Pulsator 1.04";
  ASSERT_EQ(Title(), running);
  int checks = platform.foreground_checks;
  platform.input_reaches_foreground = false;  // the game run as administrator comes to the front
  platform.RunUntil(99);
  EXPECT_EQ(Title(), running);
  platform.RunUntil(100);  // the left channel's tick
  EXPECT_EQ(Title(), running + kBlocked);
  platform.input_reaches_foreground = true;  // the user switches to another window
  platform.RunUntil(250);  // the right channel's tick
  EXPECT_EQ(Title(), running);
  EXPECT_EQ(platform.foreground_checks - checks, 3) << "one check per tick (100, 200, 250)";

  platform.input_reaches_foreground = false;
  platform.RunUntil(300);
  platform.PressHotKey(0, kF8);  // one channel stops, the other still clicks
  EXPECT_EQ(Title(), "[F9] AutoFire: ON! Pulsator 1.04" + kBlocked);
  platform.PressHotKey(0, kF9);
  EXPECT_EQ(Title(), "Pulsator 1.04 (Stopped)");
}

TEST_F(EngineTest, AReloadForgetsTheNotice) {
  StartWith();
  platform.input_reaches_foreground = false;
  platform.PressHotKey(0, kF8);
  ASSERT_NE(Title().find(kBlocked), std::string::npos);
  win().Load();
  EXPECT_EQ(Title(), "Pulsator 1.04");
}

// Each channel clicks its own button, as whole clicks or, in hold mode, as a
// release and a new press of a button that stays down; its stop lets the
// button go once and, with "Play sound", beeps.
struct ClickCase {
  const char* what;
  bool right;
  bool hold;
  Events expected;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.what; }

class ClickSequenceTest : public ChannelsTest,
                          public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickSequenceTest, ClicksOnEveryTickAndTheStopReleasesAndBeeps) {
  const ClickCase& c = GetParam();
  const char* hold = c.hold ? "1" : "0";
  StartWith({{"IntervalLeft", "100"}, {"IntervalRight", "100"}, {"LeftButtonHold", hold},
             {"RightButtonHold", hold}, {"Beep", "1"}});
  ASSERT_EQ(win().sound_box.Value(), 1);
  VirtualKey key = c.right ? kF9 : kF8;
  ASSERT_TRUE(platform.PressHotKey(0, key));
  platform.Advance(230);  // ticks at 100 and 200; the feedback's first beep would be at 250
  Channel& channel = c.right ? win().right : win().left;
  EXPECT_EQ(channel.button_held, c.hold) << "hold mode keeps the button down between ticks";
  ASSERT_TRUE(platform.PressHotKey(0, key));
  platform.Advance(1000);
  EXPECT_EQ(Mouse(), c.expected);
  EXPECT_EQ(platform.beeps, std::vector<FakePlatform::Millis>{230}) << "the stop's beep";
  EXPECT_FALSE(channel.button_held);
  EXPECT_FALSE(channel.Running());
}

INSTANTIATE_TEST_SUITE_P(
    LeftAndRightNormalAndHold, ClickSequenceTest,
    ::testing::Values(
        ClickCase{"left", false, false,
                  {{0, kLeftDown}, {0, kLeftUp}, {100, kLeftDown}, {100, kLeftUp},
                   {200, kLeftDown}, {200, kLeftUp}, {230, kLeftUp}}},
        ClickCase{"left_hold", false, true,
                  {{0, kLeftUp}, {0, kLeftDown}, {100, kLeftUp}, {100, kLeftDown},
                   {200, kLeftUp}, {200, kLeftDown}, {230, kLeftUp}}},
        ClickCase{"right", true, false,
                  {{0, kRightDown}, {0, kRightUp}, {100, kRightDown}, {100, kRightUp},
                   {200, kRightDown}, {200, kRightUp}, {230, kRightUp}}},
        ClickCase{"right_hold", true, true,
                  {{0, kRightUp}, {0, kRightDown}, {100, kRightUp}, {100, kRightDown},
                   {200, kRightUp}, {200, kRightDown}, {230, kRightUp}}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace pulsator
