// The Save command: the clash check, what is written and in which order, and
// the re-registration of changed hot keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_fixture.h"
#include "hotkeys/mod_hot_key.h"

namespace pulsator {
namespace {

constexpr std::uint32_t kPause = 19, kEnd = 35, kF8 = 119;
constexpr int kShift = 1;

class SaveTest : public fixture::AppTest {
 protected:
  void StartWith(const std::string& file) {
    WriteIni(file);
    Start();
    platform.messages.clear();
  }
  // Both channels on: left PAUSE, right END, hold mode on both.
  void StartEnabled() {
    StartWith("[Settings]\nDisabledLeft=0\nDisabledRight=0\n");
  }
  void Capture(bool right, int key, int shift) {
    Form1& f = form();
    (right ? f.Label5 : f.Label10).RaiseClick();
    (right ? f.Text3 : f.Text2).UserKeyDown(key, shift);
  }
};

TEST_F(SaveTest, TheMarkingHandlersShowTheSaveButton) {
  Start();
  Form1& f = form();
  for (auto mark : std::initializer_list<std::function<void()>>{
           [&] { f.HoldLeftcheck.UserClick(); }, [&] { f.HoldRightcheck.UserClick(); },
           [&] { f.StartMin.UserClick(); }, [&] { f.Combo2.SetListIndex(4); }}) {
    f.SaveBtn.SetVisible(false);
    mark();
    EXPECT_TRUE(f.SaveBtn.Visible());
  }
}

TEST_F(SaveTest, AClashWritesNothingAndKeepsTheButton) {
  StartEnabled();
  Form1& f = form();
  Capture(false, kEnd, 0);  // refused: END is the right key
  ASSERT_EQ(platform.messages.size(), 1u);
  platform.messages.clear();
  f.Combo1.SetListIndex(15);  // picked from the list, no check there
  ASSERT_EQ(f.Label10.Caption(), f.Label5.Caption());
  const std::string before = IniText();
  f.SaveBtn.RaiseClick();
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "You used the same Hotkey twice!");
  EXPECT_EQ(platform.messages[0].title, "Wrong Keybindings!");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(IniText(), before);
  EXPECT_TRUE(f.SaveBtn.Visible());
  EXPECT_FALSE(hotkeys().HotkeysRegistered) << "no reload either";
}

TEST_F(SaveTest, TheSameKeyWithAnotherModifierIsNoClash) {
  StartEnabled();
  Form1& f = form();
  f.LeftSpecialKeyDesc = "CTRL + ";
  f.LeftSpecialKey = kModControl;
  f.Label10.RaiseClick();
  f.Combo1.SetListIndex(15);
  f.SaveBtn.RaiseClick();
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(platform.IsRegistered(kModControl, kEnd));
  EXPECT_TRUE(platform.IsRegistered(0, kEnd));
}

TEST_F(SaveTest, AStaleCaptionNeitherFakesNorHidesAClash) {
  StartEnabled();
  Form1& f = form();
  Capture(true, kF8, 0);   // right: F8
  Capture(false, kF8, 0);  // refused
  platform.messages.clear();
  f.Combo3.SetListIndex(20);
  Capture(false, kF8, kShift);  // left: Shift + F8, shown as "F8" for now
  f.Combo3.SetListIndex(89);    // right back to F8
  f.SaveBtn.RaiseClick();
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(f.Label10.Caption(), "Shift +F8") << "read back from the file without its blank";
  EXPECT_TRUE(platform.IsRegistered(kModShift, kF8));
  EXPECT_TRUE(platform.IsRegistered(0, kF8));
}

TEST_F(SaveTest, WritesEveryKeyInItsOrderAndNewKeysGoToTheEnd) {
  Start();  // no file: the defaults of a first start
  Form1& f = form();
  f.HScroll1.SetValue(500);
  f.BeepSoundCheck.SetValue(0);
  f.SaveBtn.RaiseClick();
  EXPECT_EQ(IniText(),
            "[Settings]\n"
            "DisabledRight=1\n"
            "ButtonNr=9\n"
            "RightButtonNr=15\n"
            "RightButtonHold=1\n"
            "LeftButtonHold=1\n"
            "KeyBoardButtonNr=0\n"
            "IntervalLeft=500\n"
            "IntervalRight=200\n"
            "Beep=0\n"
            "Minimized=0\n"
            "DisabledLeft=1\n"
            "LeftButtonSpecialKey=0\n"
            "RightButtonSpecialKey=0\n"
            "LeftButtonSpecialKeyDesc=\n"
            "RightButtonSpecialKeyDesc=\n");
  EXPECT_FALSE(f.SaveBtn.Visible());
}

TEST_F(SaveTest, AfterDeletingTheFileSaveWritesItsFourteenKeys) {
  Start();
  std::filesystem::remove(IniPath());
  form().SaveBtn.SetVisible(true);
  form().SaveBtn.RaiseClick();
  EXPECT_EQ(IniText(),
            "[Settings]\n"
            "IntervalLeft=200\n"
            "IntervalRight=200\n"
            "Beep=1\n"
            "Minimized=0\n"
            "ButtonNr=9\n"
            "RightButtonNr=15\n"
            "LeftButtonSpecialKey=0\n"
            "LeftButtonSpecialKeyDesc=\n"
            "RightButtonSpecialKey=0\n"
            "RightButtonSpecialKeyDesc=\n"
            "RightButtonHold=1\n"
            "LeftButtonHold=1\n"
            "DisabledLeft=1\n"
            "DisabledRight=1\n");
}

TEST_F(SaveTest, ValuesAreWrittenAsTheControlsHoldThem) {
  StartWith("[Settings]\nDisabledLeft=0\nLeftButtonHold=2\nButtonNr=999\n");
  Form1& f = form();
  f.SaveBtn.SetVisible(true);
  f.SaveBtn.RaiseClick();
  std::string text = IniText();
  EXPECT_NE(text.find("\nLeftButtonHold=2\n"), std::string::npos) << "greyed stays greyed";
  EXPECT_NE(text.find("\nButtonNr=-1\n"), std::string::npos) << "no row selected";
  EXPECT_NE(text.find("\nDisabledLeft=0\n"), std::string::npos);
  EXPECT_NE(text.find("\nDisabledRight=1\n"), std::string::npos);
}

TEST_F(SaveTest, AnIntervalChangeIsWrittenWithoutTouchingTheHotKeys) {
  StartEnabled();
  Form1& f = form();
  platform.PressHotKey(0, kPause);
  ASSERT_TRUE(f.Timer1.Enabled());
  f.HScroll2.SetValue(700);
  int do_events = platform.do_events_calls;
  f.SaveBtn.RaiseClick();
  EXPECT_NE(IniText().find("\nIntervalRight=700\n"), std::string::npos);
  EXPECT_TRUE(f.Timer1.Enabled()) << "no reload";
  EXPECT_EQ(platform.do_events_calls, do_events);
  EXPECT_TRUE(platform.IsRegistered(0, kPause));
  EXPECT_TRUE(platform.IsRegistered(0, kEnd));
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(SaveTest, AHotKeyChangeReleasesReloadsAndRegistersTheNewKey) {
  StartEnabled();
  Form1& f = form();
  platform.PressHotKey(0, kPause);  // left runs, its button held down
  ASSERT_TRUE(f.ButtonHeld[0]);
  Capture(false, kF8, 0);
  EXPECT_TRUE(f.HotkeysChanged);
  platform.mouse.clear();
  f.SaveBtn.RaiseClick();
  EXPECT_NE(IniText().find("\nButtonNr=89\n"), std::string::npos);
  EXPECT_FALSE(f.Timer1.Enabled());
  ASSERT_EQ(platform.mouse.size(), 1u);
  EXPECT_EQ(platform.mouse[0].flags, kLeftUp);
  EXPECT_TRUE(platform.IsRegistered(0, kF8));
  EXPECT_FALSE(platform.IsRegistered(0, kPause));
  EXPECT_TRUE(platform.IsRegistered(0, kEnd));
  EXPECT_FALSE(f.HotkeysChanged);
  EXPECT_FALSE(f.SaveBtn.Visible());
  EXPECT_EQ(f.Label10.Caption(), "F8");
  EXPECT_TRUE(platform.messages.empty()) << "the reload registers cleanly";
  platform.PressHotKey(0, kF8);
  EXPECT_TRUE(f.Timer1.Enabled());
}

TEST_F(SaveTest, AHotKeyEditWhileSaveWasShownIsRegisteredToo) {
  StartEnabled();
  Form1& f = form();
  f.HScroll1.SetValue(300);  // Save is shown: the edit below leaves HotkeysChanged unset
  Capture(false, kF8, 0);
  ASSERT_FALSE(f.HotkeysChanged);
  f.SaveBtn.RaiseClick();
  EXPECT_TRUE(platform.IsRegistered(0, kF8));
  EXPECT_TRUE(platform.IsRegistered(0, kEnd));
  EXPECT_TRUE(hotkeys().HotkeysRegistered);
}

TEST_F(SaveTest, SwitchingAChannelOnRegistersItsKeyWithoutStoppingTheOther) {
  StartWith("[Settings]\nDisabledLeft=1\nDisabledRight=0\n");
  Form1& f = form();
  platform.PressHotKey(0, kEnd);
  ASSERT_TRUE(f.Timer2.Enabled());
  ASSERT_FALSE(platform.IsRegistered(0, kPause));
  f.Option1.UserClick();
  f.SaveBtn.RaiseClick();
  EXPECT_TRUE(platform.IsRegistered(0, kPause));
  EXPECT_TRUE(f.Timer2.Enabled());
  EXPECT_TRUE(platform.messages.empty());
  platform.PressHotKey(0, kPause);
  EXPECT_TRUE(f.Timer1.Enabled());
  // And off again.
  platform.PressHotKey(0, kPause);
  f.Option1.UserClick();
  f.SaveBtn.RaiseClick();
  EXPECT_FALSE(platform.IsRegistered(0, kPause));
  EXPECT_TRUE(platform.IsRegistered(0, kEnd));
}

TEST_F(SaveTest, BothHotKeyAreasReturnToDisplayMode) {
  StartEnabled();
  Form1& f = form();
  f.HScroll1.SetValue(300);
  f.Label10.RaiseClick();
  f.Label5.RaiseClick();
  f.SaveBtn.RaiseClick();
  for (Control* hidden : std::initializer_list<Control*>{&f.Text2, &f.Combo1, &f.Text3, &f.Combo3})
    EXPECT_FALSE(hidden->Visible()) << hidden->Name();
  for (Control* shown :
       std::initializer_list<Control*>{&f.Label10, &f.ClickLabelBtn1, &f.Label5, &f.ClickLabelBtn2})
    EXPECT_TRUE(shown->Visible()) << shown->Name();
  EXPECT_EQ(f.Label10.Caption(), "PAUSE");
  EXPECT_EQ(f.Label5.Caption(), "END");
  EXPECT_TRUE(platform.IsRegistered(0, kPause)) << "released by key editing, registered again";
}

TEST_F(SaveTest, ARefusedWriteIsNotReported) {
  Start();
  Form1& f = form();
  const std::string before = IniText();
  std::filesystem::permissions(IniPath(), std::filesystem::perms::owner_read);
  f.HScroll1.SetValue(400);
  f.SaveBtn.RaiseClick();
  std::filesystem::permissions(IniPath(), std::filesystem::perms::owner_all);
  EXPECT_EQ(IniText(), before);
  EXPECT_FALSE(f.SaveBtn.Visible());
  EXPECT_TRUE(platform.messages.empty());
}

}  // namespace
}  // namespace pulsator
