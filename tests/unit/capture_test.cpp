// Choosing a hot key: key-edit mode, capture from the keyboard with its
// modifiers, the other channel's key refused, picking from the list.
#include "hotkeys/hot_key_capture.h"

#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "test_keys.h"

namespace pulsator {
namespace {

constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

class CaptureTest : public fixture::AppTest {
 protected:
  void SetUp() override {
    WriteIni("[Settings]\nDisabledLeft=0\nDisabledRight=0\n");
    Start();  // left PAUSE (row 9), right END (row 15), both registered
    platform.messages.clear();
  }
  static bool InEditMode(const Channel& c) {
    return c.key_list.Visible() && c.capture_box.Visible() && !c.hotkey_label.Visible() &&
           !c.edit_button.Visible();
  }
  static bool InDisplayMode(const Channel& c) {
    return !c.key_list.Visible() && !c.capture_box.Visible() && c.hotkey_label.Visible() &&
           c.edit_button.Visible();
  }
  Channel& left() { return win().left; }
  Channel& right() { return win().right; }
  CommandButton& save() { return win().save_button; }
};

TEST_F(CaptureTest, OpeningKeyEditReleasesTheHotKeysAndReadiesTheBox) {
  MainWindow& w = win();
  ASSERT_TRUE(platform.IsRegistered(0, kPause));
  left().hotkey_label.RaiseClick();
  EXPECT_FALSE(platform.IsRegistered(0, kPause));
  EXPECT_FALSE(platform.IsRegistered(0, kEnd));
  EXPECT_FALSE(w.hot_keys.Registered());
  EXPECT_TRUE(InEditMode(left()));
  EXPECT_TRUE(InDisplayMode(right())) << "the areas change independently";
  EXPECT_EQ(left().capture_box.Text(), "Press Key here..");
  EXPECT_EQ(w.Window().ActiveControl(), &left().capture_box);
  EXPECT_EQ(left().capture_box.SelStart(), 0);
  EXPECT_EQ(left().capture_box.SelLength(), 16) << "the next key typed replaces the prompt";
  EXPECT_FALSE(save().Visible());
  EXPECT_FALSE(w.unsaved.hot_keys_changed);
  EXPECT_FALSE(platform.PressHotKey(0, kPause));
}

// Opening key editing leaves the sign of unsaved settings as it was: it
// neither shows the Save button nor hides one already shown.
TEST_F(CaptureTest, OpeningKeyEditKeepsTheSaveButtonAsItWas) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "Save shown" : "Save hidden");
    save().SetVisible(shown);
    win().unsaved.hot_keys_changed = false;
    right().hotkey_label.RaiseClick();
    EXPECT_EQ(save().Visible(), shown);
    EXPECT_FALSE(win().unsaved.hot_keys_changed);
    right().key_list.SetListIndex(15);  // back to display mode
  }
}

TEST_F(CaptureTest, EveryWayIntoKeyEditMode) {
  MainWindow& w = win();
  left().edit_button.RaiseClick();
  EXPECT_TRUE(InEditMode(left()));
  right().hotkey_label.RaiseClick();
  EXPECT_TRUE(InEditMode(right()));
  EXPECT_EQ(w.Window().ActiveControl(), &right().capture_box);
  right().key_list.SetListIndex(20);
  EXPECT_TRUE(InDisplayMode(right()));
  right().edit_button.RaiseClick();
  EXPECT_TRUE(InEditMode(right()));
  EXPECT_FALSE(right().edit_button.Visible());
}

struct CaptureCase {
  const char* what;
  VirtualKey key;
  int shift;
  int row;             // selected row afterwards
  int flags;           // the left modifiers afterwards
  const char* prefix;  // the left prefix afterwards (it starts as "CTRL + ")
  const char* caption;
};

TEST_F(CaptureTest, CaptureTableLeft) {
  const CaptureCase cases[] = {
      {"F8 alone", kF8, 0, 89, 0, "", "F8"},
      {"Shift held, then F8", kF8, kShift, 89, 4, "Shift + ", "CTRL + F8"},
      {"Ctrl pressed first", VirtualKey{17}, kCtrl, 7, 0, "CTRL + ", "CTRL + CONTROL"},
      {"Alt pressed first", VirtualKey{18}, kAlt, 8, 0, "CTRL + ", "CTRL + MENU"},
      {"Shift pressed first", VirtualKey{16}, kShift, 6, 4, "Shift + ", "CTRL + SHIFT"},
      {"Alt with a key", kF8, kAlt, 89, 1, " Alt + ", "CTRL + F8"},
      {"Ctrl and Alt with a key", kF8, kCtrl | kAlt, 89, 1, "Alt + ", "CTRL + F8"},
      {"Ctrl and Shift with a key", kF8, kCtrl | kShift, 89, 0, "CTRL + ", "CTRL + F8"},
      {"Ctrl alone with a key", kF8, kCtrl, 89, 2, "CTRL + ", "CTRL + F8"},
  };
  for (const auto& c : cases) {
    left().hot_key.prefix = "CTRL + ";
    left().hot_key.modifiers = 2;
    left().key_list.SetListIndex(9);
    left().hotkey_label.RaiseClick();
    bool reached_box = left().capture_box.UserKeyDown(c.key, c.shift);
    EXPECT_TRUE(reached_box) << c.what << ": the left box handles the key itself";
    EXPECT_EQ(left().key_list.ListIndex(), c.row) << c.what;
    EXPECT_EQ(left().hot_key.modifiers, c.flags) << c.what;
    EXPECT_EQ(left().hot_key.prefix, c.prefix) << c.what;
    EXPECT_EQ(left().hotkey_label.Caption(), c.caption) << c.what;
    EXPECT_TRUE(InDisplayMode(left())) << c.what;
    EXPECT_TRUE(save().Visible()) << c.what;
    save().SetVisible(false);
  }
  EXPECT_TRUE(platform.messages.empty());
}

TEST(ModifierFromShiftTest, EachSingleModifierHasItsFlagAndPrefix) {
  struct Case {
    int shift;
    std::uint8_t flags;
    const char* prefix;  // afterwards; it starts as "old"
  } cases[] = {
      {0, 0, ""},
      {1, kModShift, "Shift + "},
      {2, kModControl, "CTRL + "},
      {4, kModAlt, " Alt + "},
      {6, kModAlt, "Alt + "},  // Ctrl and Alt: AltGr on many keyboards
      {3, 0, "old"},
      {5, 0, "old"},
      {7, 0, "old"},
  };
  for (const Case& c : cases) {
    std::string prefix = "old";
    EXPECT_EQ(HotKeyCapture::ModifierFromShift(c.shift, prefix), c.flags) << c.shift;
    EXPECT_EQ(prefix, c.prefix) << c.shift;
  }
}

TEST_F(CaptureTest, FirstCaptureMarksTheHotKeysChanged) {
  left().hotkey_label.RaiseClick();
  left().capture_box.UserKeyDown(kF8, 0);
  EXPECT_TRUE(win().unsaved.hot_keys_changed);
  EXPECT_TRUE(save().Visible());
}

TEST_F(CaptureTest, WithSaveAlreadyShownAnEditLeavesHotkeysChangedAlone) {
  save().SetVisible(true);
  left().hotkey_label.RaiseClick();
  left().capture_box.UserKeyDown(kF8, 0);
  EXPECT_FALSE(win().unsaved.hot_keys_changed);
  EXPECT_EQ(left().hotkey_label.Caption(), "F8");
}

TEST_F(CaptureTest, TheOtherChannelsKeyIsRefusedWhateverTheModifier) {
  for (int shift : {0, kCtrl}) {
    left().hotkey_label.RaiseClick();
    left().capture_box.UserKeyDown(kEnd, shift);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Already in use for the Right Mouse-Button!");
    EXPECT_EQ(platform.messages[0].title, "Already in use");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(left().key_list.ListIndex(), 9);
    EXPECT_EQ(left().hot_key.modifiers, 0);
    EXPECT_EQ(left().hot_key.prefix, "");
    EXPECT_TRUE(InEditMode(left()));
    platform.messages.clear();
  }
  // Also with the right channel switched off: only the selected row counts.
  right().enable_box.SetValue(0);
  left().capture_box.UserKeyDown(kEnd, 0);
  EXPECT_EQ(platform.messages.size(), 1u);
}

TEST_F(CaptureTest, RightBoxRefusesTheLeftKeyAndSwallowsWhatItHandles) {
  right().hotkey_label.RaiseClick();
  EXPECT_TRUE(right().capture_box.UserKeyDown(kPause, 0)) << "after the message the key goes on";
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Already in use for the left Mouse-Button!");
  EXPECT_EQ(right().key_list.ListIndex(), 15);
  EXPECT_FALSE(right().capture_box.UserKeyDown(kRightWin, 0)) << "an unknown key is swallowed";
  EXPECT_TRUE(InEditMode(right()));
  EXPECT_FALSE(right().capture_box.UserKeyDown(kF8, kShift));
  EXPECT_EQ(right().key_list.ListIndex(), 89);
  EXPECT_EQ(right().hot_key.modifiers, 4);
  EXPECT_EQ(right().hot_key.prefix, "Shift + ");
  EXPECT_TRUE(InDisplayMode(right()));
  EXPECT_EQ(left().hot_key.prefix, "") << "the left side is untouched";
}

TEST_F(CaptureTest, AKeyWithNoRowIsIgnored) {
  left().hotkey_label.RaiseClick();
  EXPECT_TRUE(left().capture_box.UserKeyDown(kRightWin, 0));
  EXPECT_TRUE(InEditMode(left()));
  EXPECT_EQ(left().key_list.ListIndex(), 9);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(CaptureTest, NoRowSelectedOnTheOtherSideMeansNoConflict) {
  right().key_list.SetListIndex(-1);
  left().hotkey_label.RaiseClick();
  left().capture_box.UserKeyDown(kEnd, 0);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(left().key_list.ListIndex(), 15);
  EXPECT_TRUE(InDisplayMode(left()));
}

TEST_F(CaptureTest, TheCurrentKeyWithAModifierStillLeavesKeyEdit) {
  left().hotkey_label.RaiseClick();
  left().capture_box.UserKeyDown(kPause, kAlt);
  EXPECT_EQ(left().hot_key.modifiers, 1);
  EXPECT_TRUE(InDisplayMode(left()));
}

TEST_F(CaptureTest, PickingARowKeepsTheModifiers) {
  left().hot_key.prefix = "CTRL + ";
  left().hot_key.modifiers = 2;
  left().hotkey_label.RaiseClick();
  left().key_list.SetListIndex(89);
  EXPECT_EQ(left().hotkey_label.Caption(), "CTRL + F8");
  EXPECT_EQ(left().hot_key.modifiers, 2);
  EXPECT_TRUE(InDisplayMode(left()));
  // Typing in the list's field also returns to display mode and keeps the row.
  right().hotkey_label.RaiseClick();
  right().key_list.UserType("x");
  EXPECT_TRUE(InDisplayMode(right()));
  EXPECT_EQ(right().key_list.ListIndex(), 15);
  EXPECT_EQ(right().hotkey_label.Caption(), "END");
}

TEST_F(CaptureTest, ScrollingTheLeftListMarksAChangeOnlyWhileItIsShown) {
  left().key_list.UserScroll();
  EXPECT_TRUE(save().Visible());
  EXPECT_FALSE(win().unsaved.hot_keys_changed);
  left().hotkey_label.RaiseClick();  // Save is shown: opening leaves the flag alone
  left().key_list.UserScroll();
  EXPECT_TRUE(win().unsaved.hot_keys_changed);
}

TEST_F(CaptureTest, ScrollingTheRightListChangesNothing) {
  right().hotkey_label.RaiseClick();
  right().key_list.UserScroll();
  EXPECT_FALSE(save().Visible());
  EXPECT_FALSE(win().unsaved.hot_keys_changed);
}

TEST_F(CaptureTest, TheRightBoxSelectsItsWholeTextOnEveryChange) {
  right().capture_box.SetText("abc");
  EXPECT_EQ(right().capture_box.SelStart(), 0);
  EXPECT_EQ(right().capture_box.SelLength(), 3);
  left().capture_box.SetText("abcd");
  EXPECT_EQ(left().capture_box.SelLength(), 0) << "the left box selects on focus only";
}

}  // namespace
}  // namespace pulsator
