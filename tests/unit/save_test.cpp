// The Save command: the clash check, what is written and in which order, and
// the re-registration of changed hot keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>

#include "app_fixture.h"
#include "core/product.h"
#include "failing_file_steps.h"
#include "test_keys.h"

namespace pulsator {
namespace {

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
  void Capture(bool right, VirtualKey key, int shift) {
    Channel& c = right ? win().right : win().left;
    c.hotkey_label.RaiseClick();
    c.capture_box.UserKeyDown(key, shift);
  }
};

TEST_F(SaveTest, TheMarkingHandlersShowTheSaveButton) {
  Start();
  MainWindow& f = win();
  for (auto mark : std::initializer_list<std::function<void()>>{
           [&] { f.left.hold_box.UserClick(); }, [&] { f.right.hold_box.UserClick(); },
           [&] { f.start_minimized_box.UserClick(); }, [&] { f.sound_box.UserClick(); },
           [&] { f.game_key_list.SetListIndex(4); }}) {
    f.save_button.SetVisible(false);
    mark();
    EXPECT_TRUE(f.save_button.Visible());
  }
}

TEST_F(SaveTest, AClashWritesNothingAndKeepsTheButton) {
  StartEnabled();
  MainWindow& f = win();
  Capture(false, kEnd, 0);  // refused: END is the right key
  ASSERT_EQ(platform.messages.size(), 1u);
  platform.messages.clear();
  f.left.key_list.SetListIndex(15);  // picked from the list, no check there
  ASSERT_EQ(f.left.hotkey_label.Caption(), f.right.hotkey_label.Caption());
  const std::string before = IniText();
  f.save_button.RaiseClick();
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "You used the same Hotkey twice!");
  EXPECT_EQ(platform.messages[0].title, "Wrong Keybindings!");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(IniText(), before);
  EXPECT_TRUE(f.save_button.Visible());
  EXPECT_FALSE(win().hot_keys.Registered()) << "no reload either";
}

TEST_F(SaveTest, TheSameKeyWithAnotherModifierIsNoClash) {
  StartEnabled();
  MainWindow& f = win();
  f.left.hot_key.prefix = "CTRL + ";
  f.left.hot_key.modifiers = kModControl;
  f.left.hotkey_label.RaiseClick();
  f.left.key_list.SetListIndex(15);
  f.save_button.RaiseClick();
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(platform.IsRegistered(kModControl, kEnd));
  EXPECT_TRUE(platform.IsRegistered(0, kEnd));
}

TEST_F(SaveTest, AStaleCaptionNeitherFakesNorHidesAClash) {
  StartEnabled();
  MainWindow& f = win();
  Capture(true, kF8, 0);   // right: F8
  Capture(false, kF8, 0);  // refused
  platform.messages.clear();
  f.right.key_list.SetListIndex(20);
  Capture(false, kF8, kShift);  // left: Shift + F8, shown as "F8" for now
  f.right.key_list.SetListIndex(89);  // right back to F8
  f.save_button.RaiseClick();
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(f.left.hotkey_label.Caption(), "Shift +F8")
      << "read back from the file without its blank";
  EXPECT_TRUE(platform.IsRegistered(kModShift, kF8));
  EXPECT_TRUE(platform.IsRegistered(0, kF8));
}

TEST_F(SaveTest, WritesEveryKeyInItsOrderAndNewKeysGoToTheEnd) {
  Start();  // no file: the defaults of a first start
  MainWindow& f = win();
  f.left.interval_slider.SetValue(500);
  f.sound_box.SetValue(0);
  f.save_button.RaiseClick();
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
  EXPECT_FALSE(f.save_button.Visible());
}

TEST_F(SaveTest, AfterDeletingTheFileSaveWritesItsFourteenKeys) {
  Start();
  std::filesystem::remove(IniPath());
  win().save_button.SetVisible(true);
  win().save_button.RaiseClick();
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
  MainWindow& f = win();
  f.save_button.SetVisible(true);
  f.save_button.RaiseClick();
  std::string text = IniText();
  EXPECT_NE(text.find("\nLeftButtonHold=2\n"), std::string::npos) << "greyed stays greyed";
  EXPECT_NE(text.find("\nButtonNr=-1\n"), std::string::npos) << "no row selected";
  EXPECT_NE(text.find("\nDisabledLeft=0\n"), std::string::npos);
  EXPECT_NE(text.find("\nDisabledRight=1\n"), std::string::npos);
}

TEST_F(SaveTest, AnIntervalChangeIsWrittenWithoutTouchingTheHotKeys) {
  StartEnabled();
  MainWindow& f = win();
  platform.PressHotKey(0, kPause);
  ASSERT_TRUE(f.auto_fire.ClickTimer(f.left).Enabled());
  f.right.interval_slider.SetValue(700);
  int turns = platform.pending_event_turns;
  f.save_button.RaiseClick();
  EXPECT_NE(IniText().find("\nIntervalRight=700\n"), std::string::npos);
  EXPECT_TRUE(f.auto_fire.ClickTimer(f.left).Enabled()) << "no reload";
  EXPECT_EQ(platform.pending_event_turns, turns);
  EXPECT_TRUE(platform.IsRegistered(0, kPause));
  EXPECT_TRUE(platform.IsRegistered(0, kEnd));
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(SaveTest, AHotKeyChangeReleasesReloadsAndRegistersTheNewKey) {
  StartEnabled();
  MainWindow& f = win();
  platform.PressHotKey(0, kPause);  // left runs, its button held down
  ASSERT_TRUE(f.left.button_held);
  Capture(false, kF8, 0);
  EXPECT_TRUE(f.unsaved.hot_keys_changed);
  platform.mouse.clear();
  f.save_button.RaiseClick();
  EXPECT_NE(IniText().find("\nButtonNr=89\n"), std::string::npos);
  EXPECT_FALSE(f.auto_fire.ClickTimer(f.left).Enabled());
  ASSERT_EQ(platform.mouse.size(), 1u);
  EXPECT_EQ(platform.mouse[0].event, fixture::kLeftUp);
  EXPECT_TRUE(platform.IsRegistered(0, kF8));
  EXPECT_FALSE(platform.IsRegistered(0, kPause));
  EXPECT_TRUE(platform.IsRegistered(0, kEnd));
  EXPECT_FALSE(f.unsaved.hot_keys_changed);
  EXPECT_FALSE(f.save_button.Visible());
  EXPECT_EQ(f.left.hotkey_label.Caption(), "F8");
  EXPECT_TRUE(platform.messages.empty()) << "the reload registers cleanly";
  platform.PressHotKey(0, kF8);
  EXPECT_TRUE(f.auto_fire.ClickTimer(f.left).Enabled());
}

TEST_F(SaveTest, AHotKeyEditWhileSaveWasShownIsRegisteredToo) {
  StartEnabled();
  MainWindow& f = win();
  // Save is shown: the edit below leaves hot_keys_changed unset.
  f.left.interval_slider.SetValue(300);
  Capture(false, kF8, 0);
  ASSERT_FALSE(f.unsaved.hot_keys_changed);
  f.save_button.RaiseClick();
  EXPECT_TRUE(platform.IsRegistered(0, kF8));
  EXPECT_TRUE(platform.IsRegistered(0, kEnd));
  EXPECT_TRUE(win().hot_keys.Registered());
}

TEST_F(SaveTest, SwitchingAChannelOnRegistersItsKeyWithoutStoppingTheOther) {
  StartWith("[Settings]\nDisabledLeft=1\nDisabledRight=0\n");
  MainWindow& f = win();
  platform.PressHotKey(0, kEnd);
  ASSERT_TRUE(f.auto_fire.ClickTimer(f.right).Enabled());
  ASSERT_FALSE(platform.IsRegistered(0, kPause));
  f.left.enable_box.UserClick();
  f.save_button.RaiseClick();
  EXPECT_TRUE(platform.IsRegistered(0, kPause));
  EXPECT_TRUE(f.auto_fire.ClickTimer(f.right).Enabled());
  EXPECT_TRUE(platform.messages.empty());
  platform.PressHotKey(0, kPause);
  EXPECT_TRUE(f.auto_fire.ClickTimer(f.left).Enabled());
  // And off again.
  platform.PressHotKey(0, kPause);
  f.left.enable_box.UserClick();
  f.save_button.RaiseClick();
  EXPECT_FALSE(platform.IsRegistered(0, kPause));
  EXPECT_TRUE(platform.IsRegistered(0, kEnd));
}

TEST_F(SaveTest, BothHotKeyAreasReturnToDisplayMode) {
  StartEnabled();
  MainWindow& f = win();
  f.left.interval_slider.SetValue(300);
  f.left.hotkey_label.RaiseClick();
  f.right.hotkey_label.RaiseClick();
  f.save_button.RaiseClick();
  for (Control* hidden : std::initializer_list<Control*>{&f.left.capture_box, &f.left.key_list,
                                                         &f.right.capture_box, &f.right.key_list})
    EXPECT_FALSE(hidden->Visible()) << hidden->Name();
  for (Control* shown : std::initializer_list<Control*>{&f.left.hotkey_label, &f.left.edit_button,
                                                        &f.right.hotkey_label,
                                                        &f.right.edit_button})
    EXPECT_TRUE(shown->Visible()) << shown->Name();
  EXPECT_EQ(f.left.hotkey_label.Caption(), "PAUSE");
  EXPECT_EQ(f.right.hotkey_label.Caption(), "END");
  EXPECT_TRUE(platform.IsRegistered(0, kPause)) << "released by key editing, registered again";
}

TEST_F(SaveTest, SaveKeepsTheKeyEditButtonsHiddenWhileAChannelRuns) {
  StartEnabled();
  MainWindow& f = win();
  platform.PressHotKey(0, kPause);
  ASSERT_TRUE(f.auto_fire.ClickTimer(f.left).Enabled());
  f.sound_box.UserClick();
  f.save_button.RaiseClick();
  ASSERT_TRUE(f.auto_fire.ClickTimer(f.left).Enabled()) << "no reload";
  EXPECT_FALSE(f.left.edit_button.Visible());
  EXPECT_FALSE(f.right.edit_button.Visible());
  EXPECT_FALSE(f.left.section.Enabled());
  platform.PressHotKey(0, kPause);
  EXPECT_TRUE(f.left.edit_button.Visible());
  EXPECT_TRUE(f.right.edit_button.Visible());
}

// The reload after a hot-key change stops the channels, and with them every
// lock a run put on the window.
TEST_F(SaveTest, AReloadThatStopsAChannelUnlocksTheWindow) {
  StartEnabled();
  MainWindow& f = win();
  platform.PressHotKey(0, kPause);
  Capture(false, kF8, 0);
  f.save_button.RaiseClick();
  ASSERT_FALSE(f.auto_fire.ClickTimer(f.left).Enabled());
  for (Control* c : std::initializer_list<Control*>{
           &f.left.section, &f.right.section, &f.left.hold_box, &f.right.hold_box,
           &f.left.interval_slider, &f.left.interval_text})
    EXPECT_TRUE(c->Enabled()) << c->Name();
  EXPECT_TRUE(f.left.edit_button.Visible());
  EXPECT_TRUE(f.right.edit_button.Visible());
}

// Where the settings cannot be written, the file stays as it was, the user is
// told why and where, and the changes stay unsaved (Save button shown, no
// reload) until a later Save gets through.
TEST_F(SaveTest, SettingsThatCannotBeWrittenAreReportedAndStayUnsaved) {
  using Step = fixture::FailingFileSteps::Step;
  struct Case {
    const char* what;
    std::optional<Step> failing;  // none: the file itself is read-only
    std::errc error;
    const char* reason;
  } cases[] = {
      {"read-only file", std::nullopt, std::errc::permission_denied, "Permission denied"},
      {"disk full part-way", Step::Write, std::errc::no_space_on_device, "No space left on device"},
      {"no file may be made beside it, nor the file written", Step::Create,
       std::errc::read_only_file_system, "Read-only file system"},
      {"the new file cannot take the old one's place", Step::Rename, std::errc::io_error,
       "Input/output error"},
      {"the file cannot be read", Step::Read, std::errc::permission_denied, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    WriteIni("; mine\r\n[Settings]\r\nDisabledLeft=0\r\n");
    Start();
    MainWindow& f = win();
    platform.messages.clear();
    const std::string before = IniText();
    fixture::FailingFileSteps steps;
    steps.failing = c.failing;
    steps.error = c.error;
    platform.file_steps = &steps;
    if (!c.failing) std::filesystem::permissions(IniPath(), std::filesystem::perms::owner_read);
    f.left.interval_slider.SetValue(400);
    f.left.hotkey_label.RaiseClick();  // key editing releases the hot keys
    f.left.capture_box.UserKeyDown(kF8, 0);
    ASSERT_TRUE(f.save_button.Visible());
    f.save_button.RaiseClick();
    std::filesystem::permissions(IniPath(), std::filesystem::perms::owner_all);
    platform.file_steps = nullptr;

    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text,
              std::string("The settings were not saved:\r") + c.reason + "\r" + IniPath());
    EXPECT_EQ(platform.messages[0].title, kAppTitle);
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(IniText(), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
        << "nothing left beside the settings file";
    EXPECT_TRUE(f.save_button.Visible());
    EXPECT_EQ(f.left.interval_slider.Value(), 400) << "no reload took the changes back";
    EXPECT_EQ(f.left.hot_key.key_code, std::optional<VirtualKey>(kPause));

    // The cause gone, the same Save goes through.
    f.save_button.RaiseClick();
    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_FALSE(f.save_button.Visible());
    EXPECT_NE(IniText().find("IntervalLeft=400\r\n"), std::string::npos);
    EXPECT_NE(IniText().find("ButtonNr=89\r\n"), std::string::npos);
    EXPECT_EQ(IniText().rfind("; mine\r\n", 0), 0u);
    EXPECT_TRUE(platform.IsRegistered(0, kF8));
  }
}

TEST_F(SaveTest, AFolderThatTakesNoNewFileGetsTheSettingsWrittenInPlace) {
  Start();
  MainWindow& f = win();
  fixture::FailingFileSteps steps;
  steps.failing = fixture::FailingFileSteps::Step::Create;
  steps.error = std::errc::permission_denied;
  platform.file_steps = &steps;
  f.left.interval_slider.SetValue(400);
  f.save_button.RaiseClick();
  platform.file_steps = nullptr;
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_FALSE(f.save_button.Visible());
  EXPECT_NE(IniText().find("IntervalLeft=400\n"), std::string::npos);
  ASSERT_FALSE(steps.taken.empty());
  EXPECT_EQ(steps.taken.back().step, fixture::FailingFileSteps::Step::Write);
  EXPECT_EQ(steps.taken.back().path, IniPath()) << "written in place";
}

}  // namespace
}  // namespace pulsator
