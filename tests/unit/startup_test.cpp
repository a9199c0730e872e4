// Start-up from the settings file (first load and reload), the instance
// check, and the two ways out.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "hotkeys/mod_hot_key.h"
#include "window/product.h"

namespace pulsator {
namespace {

constexpr std::uint32_t kPause = 19, kEnd = 35, kF8 = 119;

class StartupTest : public fixture::AppTest {};

TEST_F(StartupTest, FirstStartWithoutAFileWritesTheDefaultsAndShowsThem) {
  Start();
  Form1& f = form();
  EXPECT_EQ(IniText(),
            "[Settings]\n"
            "DisabledRight=1\n"
            "ButtonNr=9\n"
            "RightButtonNr=15\n"
            "RightButtonHold=1\n"
            "LeftButtonHold=1\n"
            "KeyBoardButtonNr=0\n"
            "IntervalLeft=200\n"
            "IntervalRight=200\n"
            "Beep=1\n"
            "Minimized=0\n"
            "DisabledLeft=1\n"
            "LeftButtonSpecialKey=0\n"
            "RightButtonSpecialKey=0\n");
  EXPECT_EQ(f.Option1.Value(), 0);
  EXPECT_EQ(f.RightButtonOpt.Value(), 0);
  EXPECT_EQ(f.Combo1.ListIndex(), 9);
  EXPECT_EQ(f.Combo3.ListIndex(), 15);
  EXPECT_EQ(f.Combo2.ListIndex(), 0);
  EXPECT_EQ(f.Label10.Caption(), "PAUSE");
  EXPECT_EQ(f.Label5.Caption(), "END");
  EXPECT_EQ(f.LeftHotkeyCode, kPause);
  EXPECT_EQ(f.RightHotkeyCode, kEnd);
  EXPECT_EQ(f.HoldLeftcheck.Value(), 1);
  EXPECT_EQ(f.HoldRightcheck.Value(), 1);
  EXPECT_EQ(f.HScroll1.Value(), 200);
  EXPECT_EQ(f.HScroll2.Value(), 200);
  EXPECT_EQ(f.HScroll1.Min(), 10);
  EXPECT_EQ(f.HScroll2.Max(), 10000);
  EXPECT_EQ(f.BeepSoundCheck.Value(), 1);
  EXPECT_EQ(f.StartMin.Value(), 0);
  EXPECT_EQ(f.Window().Caption(), kWindowTitle);
  EXPECT_TRUE(f.Window().Visible());
  EXPECT_EQ(f.Window().State(), WindowState::Normal);
  EXPECT_FALSE(f.SaveBtn.Visible());
  EXPECT_FALSE(f.HotkeysChanged);
  EXPECT_EQ(platform.RegisteredCount(), 0) << "both channels are disabled";
  EXPECT_TRUE(hotkeys().HotkeysRegistered);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(f.IniFile, IniPath());
  // The indicators now show "disabled"; the holders keep the "enabled" images.
  EXPECT_TRUE(f.EnablePicLeft.GetPicture());
  EXPECT_EQ(f.Picture1.GetPicture(), f.DisablPicLeft.GetPicture());
  EXPECT_EQ(f.RightPic.GetPicture(), f.DisablPicRight.GetPicture());
}

TEST_F(StartupTest, AProgramFolderEndingInASeparatorGetsNoSecondOne) {
  platform.executable_directory = dir.Path().string() + "/";
  Start();
  EXPECT_EQ(form().AppPath, dir.Path().string() + "/");
  EXPECT_EQ(form().IniFile, dir.Path().string() + "/Pulsator.ini");
  EXPECT_TRUE(IniExists());
}

// A complete file as Save leaves it, both channels on.
const char* const kSavedFile =
    "[Settings]\n"
    "DisabledRight=0\n"
    "ButtonNr=89\n"
    "RightButtonNr=15\n"
    "RightButtonHold=0\n"
    "LeftButtonHold=0\n"
    "KeyBoardButtonNr=3\n"
    "IntervalLeft=150\n"
    "IntervalRight=300\n"
    "Beep=1\n"
    "Minimized=0\n"
    "DisabledLeft=0\n"
    "LeftButtonSpecialKey=2\n"
    "RightButtonSpecialKey=0\n"
    "LeftButtonSpecialKeyDesc=CTRL + \n"
    "RightButtonSpecialKeyDesc=\n";

TEST_F(StartupTest, ASavedFileIsAppliedAndItsHotKeysRegistered) {
  WriteIni(kSavedFile);
  Start();
  Form1& f = form();
  EXPECT_EQ(f.Option1.Value(), 1);
  EXPECT_EQ(f.RightButtonOpt.Value(), 1);
  EXPECT_EQ(f.Label10.Caption(), "CTRL +F8") << "the description's trailing blank is lost";
  EXPECT_EQ(f.Label5.Caption(), "END");
  EXPECT_EQ(f.Combo2.ListIndex(), 3);
  EXPECT_EQ(f.HoldLeftcheck.Value(), 0);
  EXPECT_EQ(f.HScroll1.Value(), 150);
  EXPECT_EQ(f.HScroll2.Value(), 300);
  EXPECT_EQ(f.LeftSpecialKey, 2);
  EXPECT_TRUE(platform.IsRegistered(kModControl, kF8));
  EXPECT_TRUE(platform.IsRegistered(0, kEnd));
  EXPECT_EQ(platform.RegisteredCount(), 2);
  EXPECT_FALSE(f.SaveBtn.Visible());
  EXPECT_FALSE(f.HotkeysChanged);
  // The hot keys reach the channels.
  platform.PressHotKey(kModControl, kF8);
  EXPECT_TRUE(f.Timer1.Enabled());
  platform.PressHotKey(0, kEnd);
  EXPECT_TRUE(f.Timer2.Enabled());
  platform.PressHotKey(kModControl, kF8);
  EXPECT_FALSE(f.Timer1.Enabled());
}

struct EditCase {
  const char* what;
  const char* key;
  std::string value;  // replaces the key's line in the saved file
  std::function<void(Form1&, const std::string& file_after)> check;
};

std::string FileWith(const char* key, const std::string& value) {
  std::string text = kSavedFile;
  std::string start = std::string("\n") + key + "=";
  size_t at = text.find(start);
  size_t end = text.find('\n', at + 1);
  return text.substr(0, at) + start + value + text.substr(end);
}

TEST_F(StartupTest, HandEditedValuesEachStandAlone) {
  const EditCase cases[] = {
      {"Minimized 2", "Minimized", "2",
       [](Form1& f, const std::string&) {
         EXPECT_EQ(f.StartMin.Value(), 1);
         EXPECT_EQ(f.Window().State(), WindowState::Minimized);
         EXPECT_TRUE(f.Window().Visible());
       }},
      {"Beep 0", "Beep", "0",
       [](Form1& f, const std::string&) { EXPECT_EQ(f.BeepSoundCheck.Value(), 0); }},
      {"Beep 2", "Beep", "2",
       [](Form1& f, const std::string&) { EXPECT_EQ(f.BeepSoundCheck.Value(), 0); }},
      {"IntervalLeft 5", "IntervalLeft", "5",
       [](Form1& f, const std::string&) {
         EXPECT_EQ(f.HScroll1.Value(), 10);
         EXPECT_EQ(f.HScroll2.Value(), 300);
       }},
      {"IntervalLeft 20000", "IntervalLeft", "20000",
       [](Form1& f, const std::string&) {
         EXPECT_EQ(f.HScroll1.Value(), 10);
         EXPECT_EQ(f.HScroll2.Value(), 300);
       }},
      {"IntervalLeft abc", "IntervalLeft", "abc",
       [](Form1& f, const std::string&) {
         EXPECT_EQ(f.HScroll1.Value(), 10);
         EXPECT_EQ(f.HScroll2.Value(), 300);
       }},
      {"IntervalRight 99999 (not even 16 bits)", "IntervalRight", "99999",
       [](Form1& f, const std::string&) {
         EXPECT_EQ(f.HScroll1.Value(), 150);
         EXPECT_EQ(f.HScroll2.Value(), 10);
       }},
      {"IntervalLeft with blanks", "IntervalLeft", " 200 ",
       [](Form1& f, const std::string&) { EXPECT_EQ(f.HScroll1.Value(), 200); }},
      {"ButtonNr 500", "ButtonNr", "500",
       [](Form1& f, const std::string&) {
         EXPECT_EQ(f.Combo1.ListIndex(), -1);
         EXPECT_EQ(f.Label10.Caption(), " Pause (Key)") << "the caption keeps its text";
         EXPECT_EQ(f.Combo3.ListIndex(), 15);
         EXPECT_EQ(f.Option1.Value(), 1);
       }},
      {"ButtonNr on the WM_HOTKEY row", "ButtonNr", "148",
       [](Form1& f, const std::string&) {
         EXPECT_EQ(f.Label10.Caption(), "CTRL +WM_HOTKEY");
         EXPECT_EQ(f.LeftHotkeyCode, 0) << "786 does not fit a byte";
       }},
      {"ButtonNr empty", "ButtonNr", "",
       [](Form1& f, const std::string& file) {
         EXPECT_EQ(f.Combo1.ListIndex(), 9);
         EXPECT_NE(file.find("\nButtonNr=9\n"), std::string::npos);
       }},
      {"300-character description", "LeftButtonSpecialKeyDesc", std::string(300, 'd'),
       [](Form1& f, const std::string&) {
         EXPECT_EQ(f.LeftSpecialKeyDesc, std::string(149, 'd'));
         EXPECT_EQ(f.Label10.Caption(), std::string(149, 'd') + "F8");
       }},
      {"LeftButtonHold 2 (greyed)", "LeftButtonHold", "2",
       [](Form1& f, const std::string&) { EXPECT_EQ(f.HoldLeftcheck.Value(), 2); }},
      {"LeftButtonHold 3", "LeftButtonHold", "3",
       [](Form1& f, const std::string&) {
         EXPECT_EQ(f.HoldLeftcheck.Value(), 0);
         EXPECT_EQ(f.HoldRightcheck.Value(), 0);
       }},
      {"LeftButtonSpecialKey 300", "LeftButtonSpecialKey", "300",
       [](Form1& f, const std::string&) { EXPECT_EQ(f.LeftSpecialKey, 0); }},
      {"DisabledLeft abc", "DisabledLeft", "abc",
       [](Form1& f, const std::string&) {
         EXPECT_EQ(f.Option1.Value(), 0);
         EXPECT_EQ(f.RightButtonOpt.Value(), 1);
       }},
      {"garbage bytes in a value", "IntervalLeft", std::string("\x01\xff\x7f\xc3", 4),
       [](Form1& f, const std::string&) {
         EXPECT_EQ(f.HScroll1.Value(), 10);
         EXPECT_EQ(f.HScroll2.Value(), 300);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh program for every file.
    app.reset();
    platform.messages.clear();
    app = std::make_unique<Application>(platform);
    WriteIni(FileWith(c.key, c.value));
    Start();
    c.check(form(), IniText());
    EXPECT_FALSE(form().SaveBtn.Visible());
    EXPECT_FALSE(form().HotkeysChanged);
    EXPECT_TRUE(platform.messages.empty());
  }
}

TEST_F(StartupTest, AKeyListWithoutARowRegistersNoHotKey) {
  WriteIni(FileWith("ButtonNr", "500"));
  Start();
  EXPECT_EQ(platform.RegisteredCount(), 1);
  EXPECT_TRUE(platform.IsRegistered(0, kEnd));
  EXPECT_FALSE(platform.IsRegistered(kModControl, 0));
}

TEST_F(StartupTest, AGarbageFileRunsOnDefaultsAndKeepsItsBytes) {
  const std::string garbage("\x89PNG\r\n\x1a\n\x00\x01\xfe[\xff=\x02\n", 16);
  WriteIni(garbage);
  Start();
  Form1& f = form();
  EXPECT_EQ(f.Combo1.ListIndex(), 9);
  EXPECT_EQ(f.HScroll1.Value(), 200);
  EXPECT_EQ(f.Option1.Value(), 0);
  std::string after = IniText();
  EXPECT_EQ(after.substr(0, garbage.size()), garbage);
  EXPECT_NE(after.find("[Settings]"), std::string::npos);
}

TEST_F(StartupTest, BothRegistrationsFailingShowTheErrorTwice) {
  WriteIni(kSavedFile);
  platform.TakeHotKey(kModControl, kF8);
  platform.TakeHotKey(0, kEnd);
  Start();
  ASSERT_EQ(platform.messages.size(), 2u);
  for (const auto& m : platform.messages) {
    EXPECT_EQ(m.text, "Error registering Hotkey!\rHave you started the program twice?");
    EXPECT_EQ(m.title, kAppTitle);
  }
  EXPECT_TRUE(form().Window().Visible()) << "the program runs on";
}

TEST_F(StartupTest, ASecondInstanceEndsWithoutTouchingAnything) {
  for (bool with_file : {false, true}) {
    SCOPED_TRACE(with_file ? "with a file" : "without a file");
    app.reset();
    std::filesystem::remove(IniPath());
    platform.activated_instances.clear();
    app = std::make_unique<Application>(platform);
    if (with_file) WriteIni("[Settings]\nDisabledLeft=0\n");
    platform.another_instance = true;
    EXPECT_THROW(Start(), ProcessEnded);
    EXPECT_TRUE(platform.ended);
    EXPECT_EQ(platform.activated_instances, std::vector<std::string>{kAppTitle});
    EXPECT_EQ(IniExists(), with_file);
    if (with_file) {
      EXPECT_EQ(IniText(), "[Settings]\nDisabledLeft=0\n");
    }
    EXPECT_EQ(platform.RegisteredCount(), 0);
    EXPECT_FALSE(form().Window().Visible());
    EXPECT_EQ(form().Combo1.ListCount(), 0) << "nothing of the load ran";
  }
}

TEST_F(StartupTest, AReloadSkipsTheFirstLoadSteps) {
  WriteIni(FileWith("Minimized", "1"));
  Start();
  Form1& f = form();
  f.Window().SetState(WindowState::Normal);  // the user restores the window
  std::string app_path = f.AppPath;
  platform.executable_directory = "/elsewhere";
  platform.another_instance = true;
  auto enabled_image = f.EnablePicLeft.GetPicture();
  hotkeys().UnregisterHotkeys();
  f.Form_Load();
  EXPECT_FALSE(platform.ended);
  EXPECT_EQ(f.AppPath, app_path);
  EXPECT_EQ(f.EnablePicLeft.GetPicture(), enabled_image);
  EXPECT_EQ(f.Window().State(), WindowState::Normal);
  EXPECT_EQ(f.Combo1.ListCount(), 152);
  EXPECT_EQ(platform.RegisteredCount(), 2);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(StartupTest, AReloadStopsTheChannelsAndReleasesAHeldButton) {
  WriteIni(FileWith("LeftButtonHold", "1"));
  Start();
  Form1& f = form();
  platform.PressHotKey(kModControl, kF8);
  ASSERT_TRUE(f.Timer1.Enabled());
  ASSERT_TRUE(f.ButtonHeld[0]);
  ASSERT_TRUE(platform.tick_priority_raised);
  platform.mouse.clear();
  hotkeys().UnregisterHotkeys();
  f.Form_Load();
  EXPECT_FALSE(f.Timer1.Enabled());
  EXPECT_FALSE(platform.tick_priority_raised);
  ASSERT_EQ(platform.mouse.size(), 1u);
  EXPECT_EQ(platform.mouse[0].flags, kLeftUp);
  EXPECT_FALSE(f.ButtonHeld[0]);
  EXPECT_EQ(f.Window().Caption(), kWindowTitle);
  platform.Advance(1000);
  EXPECT_EQ(platform.mouse.size(), 1u) << "no clicks after the reload";
}

TEST_F(StartupTest, ExitReleasesHotKeysAndAHeldButtonThenEnds) {
  WriteIni(FileWith("LeftButtonHold", "1"));
  Start();
  Form1& f = form();
  platform.PressHotKey(kModControl, kF8);
  ASSERT_TRUE(f.ButtonHeld[0]);
  platform.mouse.clear();
  std::string before = IniText();
  f.HScroll1.SetEnabled(true);
  EXPECT_THROW(f.Ende.RaiseClick(), ProcessEnded);
  EXPECT_EQ(platform.RegisteredCount(), 0);
  ASSERT_EQ(platform.mouse.size(), 1u);
  EXPECT_EQ(platform.mouse[0].flags, kLeftUp);
  EXPECT_EQ(IniText(), before) << "nothing is saved";
}

TEST_F(StartupTest, ClosingTheWindowAlsoUnloadsTheHotKeyWindow) {
  WriteIni(FileWith("RightButtonHold", "1"));
  Start();
  Form1& f = form();
  platform.PressHotKey(0, kEnd);
  ASSERT_TRUE(f.ButtonHeld[1]);
  WindowHandle hot_window = hotkeys().HotkeyWindow();
  platform.mouse.clear();
  EXPECT_THROW(f.Window().Unload(), ProcessEnded);
  EXPECT_EQ(platform.RegisteredCount(), 0);
  EXPECT_FALSE(platform.WindowExists(hot_window));
  ASSERT_EQ(platform.mouse.size(), 1u);
  EXPECT_EQ(platform.mouse[0].flags, kRightUp);
}

TEST_F(StartupTest, WithNothingHeldExitSendsNoInput) {
  Start();
  EXPECT_THROW(form().Ende.RaiseClick(), ProcessEnded);
  EXPECT_TRUE(platform.mouse.empty());
}

}  // namespace
}  // namespace pulsator
