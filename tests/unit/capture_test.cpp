// Choosing a hot key: key-edit mode, capture from the keyboard with its
// modifiers, the other channel's key refused, picking from the list.
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "hotkeys/mod_hot_key.h"

namespace pulsator {
namespace {

constexpr int kShift = 1, kCtrl = 2, kAlt = 4;
constexpr int kF8 = 119, kPause = 19, kEnd = 35, kRightWin = 92;

class CaptureTest : public fixture::AppTest {
 protected:
  void SetUp() override {
    WriteIni("[Settings]\nDisabledLeft=0\nDisabledRight=0\n");
    Start();  // left PAUSE (row 9), right END (row 15), both registered
    platform.messages.clear();
  }
  bool InEditMode(bool right) {
    Form1& f = form();
    if (right)
      return f.Combo3.Visible() && f.Text3.Visible() && !f.Label5.Visible() &&
             !f.ClickLabelBtn2.Visible();
    return f.Combo1.Visible() && f.Text2.Visible() && !f.Label10.Visible() &&
           !f.ClickLabelBtn1.Visible();
  }
  bool InDisplayMode(bool right) {
    Form1& f = form();
    if (right)
      return !f.Combo3.Visible() && !f.Text3.Visible() && f.Label5.Visible() &&
             f.ClickLabelBtn2.Visible();
    return !f.Combo1.Visible() && !f.Text2.Visible() && f.Label10.Visible() &&
           f.ClickLabelBtn1.Visible();
  }
};

TEST_F(CaptureTest, OpeningKeyEditReleasesTheHotKeysAndReadiesTheBox) {
  Form1& f = form();
  ASSERT_TRUE(platform.IsRegistered(0, kPause));
  f.Label10.RaiseClick();
  EXPECT_FALSE(platform.IsRegistered(0, kPause));
  EXPECT_FALSE(platform.IsRegistered(0, kEnd));
  EXPECT_TRUE(InEditMode(false));
  EXPECT_TRUE(InDisplayMode(true)) << "the areas change independently";
  EXPECT_EQ(f.Text2.Text(), "Press Key here..");
  EXPECT_EQ(f.Window().ActiveControl(), &f.Text2);
  EXPECT_EQ(f.Text2.SelStart(), 0);
  EXPECT_EQ(f.Text2.SelLength(), 16) << "the next key typed replaces the prompt";
  EXPECT_FALSE(f.SaveBtn.Visible());
  EXPECT_FALSE(f.HotkeysChanged);
  EXPECT_FALSE(platform.PressHotKey(0, kPause));
}

TEST_F(CaptureTest, EveryWayIntoKeyEditMode) {
  Form1& f = form();
  f.ClickLabelBtn1.RaiseClick();
  EXPECT_TRUE(InEditMode(false));
  f.Label5.RaiseClick();
  EXPECT_TRUE(InEditMode(true));
  EXPECT_EQ(f.Window().ActiveControl(), &f.Text3);
  f.Combo3.SetListIndex(20);
  EXPECT_TRUE(InDisplayMode(true));
  f.ClickLabelBtn2.RaiseClick();
  EXPECT_TRUE(InEditMode(true));
  EXPECT_FALSE(f.ClickLabelBtn2.Visible());
}

struct CaptureCase {
  const char* what;
  int key;
  int shift;
  int row;             // selected row afterwards
  int flags;           // LeftSpecialKey afterwards
  const char* prefix;  // LeftSpecialKeyDesc afterwards (it starts as "CTRL + ")
  const char* caption;
};

TEST_F(CaptureTest, CaptureTableLeft) {
  const CaptureCase cases[] = {
      {"F8 alone", kF8, 0, 89, 0, "", "F8"},
      {"Shift held, then F8", kF8, kShift, 89, 4, "Shift + ", "CTRL + F8"},
      {"Ctrl pressed first", 17, kCtrl, 7, 0, "CTRL + ", "CTRL + CONTROL"},
      {"Alt pressed first", 18, kAlt, 8, 0, "CTRL + ", "CTRL + MENU"},
      {"Shift pressed first", 16, kShift, 6, 4, "Shift + ", "CTRL + SHIFT"},
      {"Alt with a key", kF8, kAlt, 89, 1, " Alt + ", "CTRL + F8"},
      {"Ctrl and Alt with a key", kF8, kCtrl | kAlt, 89, 1, "Alt + ", "CTRL + F8"},
      {"Ctrl and Shift with a key", kF8, kCtrl | kShift, 89, 0, "CTRL + ", "CTRL + F8"},
      {"Ctrl alone with a key", kF8, kCtrl, 89, 2, "CTRL + ", "CTRL + F8"},
  };
  Form1& f = form();
  for (const auto& c : cases) {
    f.LeftSpecialKeyDesc = "CTRL + ";
    f.LeftSpecialKey = 2;
    f.Combo1.SetListIndex(9);
    f.Label10.RaiseClick();
    bool reached_box = f.Text2.UserKeyDown(c.key, c.shift);
    EXPECT_TRUE(reached_box) << c.what << ": the left box handles the key itself";
    EXPECT_EQ(f.Combo1.ListIndex(), c.row) << c.what;
    EXPECT_EQ(f.LeftSpecialKey, c.flags) << c.what;
    EXPECT_EQ(f.LeftSpecialKeyDesc, c.prefix) << c.what;
    EXPECT_EQ(f.Label10.Caption(), c.caption) << c.what;
    EXPECT_TRUE(InDisplayMode(false)) << c.what;
    EXPECT_TRUE(f.SaveBtn.Visible()) << c.what;
    f.SaveBtn.SetVisible(false);
  }
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(CaptureTest, FirstCaptureMarksTheHotKeysChanged) {
  Form1& f = form();
  f.Label10.RaiseClick();
  f.Text2.UserKeyDown(kF8, 0);
  EXPECT_TRUE(f.HotkeysChanged);
  EXPECT_TRUE(f.SaveBtn.Visible());
}

TEST_F(CaptureTest, WithSaveAlreadyShownAnEditLeavesHotkeysChangedAlone) {
  Form1& f = form();
  f.SaveBtn.SetVisible(true);
  f.Label10.RaiseClick();
  f.Text2.UserKeyDown(kF8, 0);
  EXPECT_FALSE(f.HotkeysChanged);
  EXPECT_EQ(f.Label10.Caption(), "F8");
}

TEST_F(CaptureTest, TheOtherChannelsKeyIsRefusedWhateverTheModifier) {
  Form1& f = form();
  for (int shift : {0, kCtrl}) {
    f.Label10.RaiseClick();
    f.Text2.UserKeyDown(kEnd, shift);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Already in use for the Right Mouse-Button!");
    EXPECT_EQ(platform.messages[0].title, "Already in use");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(f.Combo1.ListIndex(), 9);
    EXPECT_EQ(f.LeftSpecialKey, 0);
    EXPECT_EQ(f.LeftSpecialKeyDesc, "");
    EXPECT_TRUE(InEditMode(false));
    platform.messages.clear();
  }
  // Also with the right channel switched off: only the selected row counts.
  f.RightButtonOpt.SetValue(0);
  f.Text2.UserKeyDown(kEnd, 0);
  EXPECT_EQ(platform.messages.size(), 1u);
}

TEST_F(CaptureTest, RightBoxRefusesTheLeftKeyAndSwallowsWhatItHandles) {
  Form1& f = form();
  f.Label5.RaiseClick();
  EXPECT_TRUE(f.Text3.UserKeyDown(kPause, 0)) << "after the message the key goes on";
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Already in use for the left Mouse-Button!");
  EXPECT_EQ(f.Combo3.ListIndex(), 15);
  EXPECT_FALSE(f.Text3.UserKeyDown(kRightWin, 0)) << "an unknown key is swallowed";
  EXPECT_TRUE(InEditMode(true));
  EXPECT_FALSE(f.Text3.UserKeyDown(kF8, kShift));
  EXPECT_EQ(f.Combo3.ListIndex(), 89);
  EXPECT_EQ(f.RightSpecialKey, 4);
  EXPECT_EQ(f.RightSpecialKeyDesc, "Shift + ");
  EXPECT_TRUE(InDisplayMode(true));
  EXPECT_EQ(f.LeftSpecialKeyDesc, "") << "the left side is untouched";
}

TEST_F(CaptureTest, AKeyWithNoRowIsIgnored) {
  Form1& f = form();
  f.Label10.RaiseClick();
  EXPECT_TRUE(f.Text2.UserKeyDown(kRightWin, 0));
  EXPECT_TRUE(InEditMode(false));
  EXPECT_EQ(f.Combo1.ListIndex(), 9);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(CaptureTest, NoRowSelectedOnTheOtherSideMeansNoConflict) {
  Form1& f = form();
  f.Combo3.SetListIndex(-1);
  f.Label10.RaiseClick();
  f.Text2.UserKeyDown(kEnd, 0);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(f.Combo1.ListIndex(), 15);
  EXPECT_TRUE(InDisplayMode(false));
}

TEST_F(CaptureTest, TheCurrentKeyWithAModifierStillLeavesKeyEdit) {
  Form1& f = form();
  f.Label10.RaiseClick();
  f.Text2.UserKeyDown(kPause, kAlt);
  EXPECT_EQ(f.LeftSpecialKey, 1);
  EXPECT_TRUE(InDisplayMode(false));
}

TEST_F(CaptureTest, PickingARowKeepsTheModifiers) {
  Form1& f = form();
  f.LeftSpecialKeyDesc = "CTRL + ";
  f.LeftSpecialKey = 2;
  f.Label10.RaiseClick();
  f.Combo1.SetListIndex(89);
  EXPECT_EQ(f.Label10.Caption(), "CTRL + F8");
  EXPECT_EQ(f.LeftSpecialKey, 2);
  EXPECT_TRUE(InDisplayMode(false));
  // Typing in the list's field also returns to display mode and keeps the row.
  f.Label5.RaiseClick();
  f.Combo3.UserType("x");
  EXPECT_TRUE(InDisplayMode(true));
  EXPECT_EQ(f.Combo3.ListIndex(), 15);
  EXPECT_EQ(f.Label5.Caption(), "END");
}

TEST_F(CaptureTest, ScrollingTheLeftListMarksAChangeOnlyWhileItIsShown) {
  Form1& f = form();
  f.Combo1.UserScroll();
  EXPECT_TRUE(f.SaveBtn.Visible());
  EXPECT_FALSE(f.HotkeysChanged);
  f.Label10.RaiseClick();  // Save is shown: opening leaves the flag alone
  f.Combo1.UserScroll();
  EXPECT_TRUE(f.HotkeysChanged);
}

TEST_F(CaptureTest, TheRightBoxSelectsItsWholeTextOnEveryChange) {
  Form1& f = form();
  f.Text3.SetText("abc");
  EXPECT_EQ(f.Text3.SelStart(), 0);
  EXPECT_EQ(f.Text3.SelLength(), 3);
}

}  // namespace
}  // namespace pulsator
