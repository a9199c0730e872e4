// Start-up from the settings file (first load and reload), the instance
// check, and the two ways out.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/product.h"
#include "test_keys.h"

namespace pulsator {
namespace {

// The file's row is to blame, not the keyboard.
const std::string kNoSuchKey =
    "Error registering Hotkey!\rThe settings file names no usable key for it.";
const std::string kNoSuchModifiers =
    "Error registering Hotkey!\rThe settings file gives it modifier keys that do not exist.";

class StartupTest : public fixture::AppTest {};

// Records every change of a window's visibility.
struct VisibilityWatch : ControlView {
  explicit VisibilityWatch(Form& form) { form.SetView(this); }
  void OnPropertyChanged(Control& control, Property p) override {
    if (p == Property::Visible) shown.push_back(control.Visible());
  }
  std::vector<bool> shown;
};

TEST_F(StartupTest, FirstStartWithoutAFileWritesTheDefaultsAndShowsThem) {
  Start();
  MainWindow& f = win();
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
  EXPECT_EQ(f.left.enable_box.Value(), 0);
  EXPECT_EQ(f.right.enable_box.Value(), 0);
  EXPECT_EQ(f.left.key_list.ListIndex(), 9);
  EXPECT_EQ(f.right.key_list.ListIndex(), 15);
  EXPECT_EQ(f.game_key_list.ListIndex(), 0);
  EXPECT_EQ(f.left.hotkey_label.Caption(), "PAUSE");
  EXPECT_EQ(f.right.hotkey_label.Caption(), "END");
  EXPECT_EQ(f.left.hot_key.key_code, std::optional<VirtualKey>(kPause));
  EXPECT_EQ(f.right.hot_key.key_code, std::optional<VirtualKey>(kEnd));
  EXPECT_EQ(f.left.hold_box.Value(), 1);
  EXPECT_EQ(f.right.hold_box.Value(), 1);
  EXPECT_EQ(f.left.interval_slider.Value(), 200);
  EXPECT_EQ(f.right.interval_slider.Value(), 200);
  EXPECT_EQ(f.left.interval_slider.Min(), 10);
  EXPECT_EQ(f.right.interval_slider.Max(), 10000);
  EXPECT_EQ(f.sound_box.Value(), 1);
  EXPECT_EQ(f.start_minimized_box.Value(), 0);
  EXPECT_EQ(f.Window().Caption(), kWindowTitle);
  EXPECT_TRUE(f.Window().Visible());
  EXPECT_EQ(f.Window().State(), WindowState::Normal);
  EXPECT_FALSE(f.save_button.Visible());
  EXPECT_FALSE(f.unsaved.hot_keys_changed);
  EXPECT_EQ(platform.RegisteredCount(), 0) << "both channels are disabled";
  EXPECT_TRUE(win().hot_keys.Registered());
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(f.settings_path, IniPath());
  // The indicators now show "disabled"; the holders keep the "enabled" images.
  EXPECT_TRUE(f.left.enabled_image.GetPicture());
  EXPECT_EQ(f.left.indicator.GetPicture(), f.left.disabled_image.GetPicture());
  EXPECT_EQ(f.right.indicator.GetPicture(), f.right.disabled_image.GetPicture());
}

TEST_F(StartupTest, AFileThatIsThereGetsItsMissingKeysAsStartUpAsksForThemLeftSwitchFirst) {
  const std::string filled =
      "DisabledLeft=1\n"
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
      "LeftButtonSpecialKey=0\n"
      "RightButtonSpecialKey=0\n";
  auto without = [&filled](const std::string& line) {
    std::string text = filled;
    return text.erase(text.find(line), line.size());
  };
  struct Case {
    const char* what;
    std::string before, after;
  };
  const Case cases[] = {
      {"an empty file", "", "[Settings]\n" + filled},
      {"a key outside any section", "ButtonNr=5\n", "ButtonNr=5\n[Settings]\n" + filled},
      {"one key of the section", "[Settings]\nButtonNr=5\n",
       "[Settings]\nButtonNr=5\n" + without("ButtonNr=9\n")},
      {"all but the left switch", "[Settings]\n" + without("DisabledLeft=1\n"),
       "[Settings]\n" + without("DisabledLeft=1\n") + "DisabledLeft=1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    WriteIni(c.before);
    Start();
    EXPECT_EQ(IniText(), c.after);
  }
}

TEST_F(StartupTest, AProgramFolderEndingInASeparatorGetsNoSecondOne) {
  platform.executable_directory = dir.Path().string() + "/";
  Start();
  EXPECT_EQ(win().program_folder, dir.Path().string() + "/");
  EXPECT_EQ(win().settings_path, dir.Path().string() + "/Pulsator.ini");
  EXPECT_TRUE(IniExists());
}

TEST_F(StartupTest, TheSettingsFileLivesInTheFolderThePlatformGivesForIt) {
  // An installed copy: the program in one folder, its settings in another.
  const std::string config = dir.File("config");
  std::filesystem::create_directory(config);
  platform.settings_directory = config;
  Start();
  MainWindow& f = win();
  const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
  const std::string path = config + separator + "Pulsator.ini";
  EXPECT_EQ(f.settings_path, path);
  EXPECT_EQ(f.program_folder, dir.Path().string() + separator) << "the program's folder stays its own";
  EXPECT_FALSE(IniExists()) << "nothing beside the executable";
  EXPECT_NE(fixture::ReadFile(path).find("IntervalLeft=200\n"), std::string::npos) << "defaults written there";
  f.left.interval_slider.SetValue(750);
  f.save_button.RaiseClick();
  EXPECT_NE(fixture::ReadFile(path).find("IntervalLeft=750\n"), std::string::npos) << "Save writes there";
  EXPECT_FALSE(IniExists());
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
  MainWindow& f = win();
  EXPECT_EQ(f.left.enable_box.Value(), 1);
  EXPECT_EQ(f.right.enable_box.Value(), 1);
  EXPECT_EQ(f.left.hotkey_label.Caption(), "CTRL +F8")
      << "the description's trailing blank is lost";
  EXPECT_EQ(f.right.hotkey_label.Caption(), "END");
  EXPECT_EQ(f.game_key_list.ListIndex(), 3);
  EXPECT_EQ(f.left.hold_box.Value(), 0);
  EXPECT_EQ(f.left.interval_slider.Value(), 150);
  EXPECT_EQ(f.right.interval_slider.Value(), 300);
  EXPECT_EQ(f.left.hot_key.modifiers, 2);
  EXPECT_TRUE(platform.IsRegistered(kModControl, kF8));
  EXPECT_TRUE(platform.IsRegistered(0, kEnd));
  EXPECT_EQ(platform.RegisteredCount(), 2);
  EXPECT_FALSE(f.save_button.Visible());
  EXPECT_FALSE(f.unsaved.hot_keys_changed);
  // The hot keys reach the channels.
  platform.PressHotKey(kModControl, kF8);
  EXPECT_TRUE(f.auto_fire.ClickTimer(f.left).Enabled());
  platform.PressHotKey(0, kEnd);
  EXPECT_TRUE(f.auto_fire.ClickTimer(f.right).Enabled());
  platform.PressHotKey(kModControl, kF8);
  EXPECT_FALSE(f.auto_fire.ClickTimer(f.left).Enabled());
}

struct EditCase {
  const char* what;
  const char* key;
  std::string value;  // replaces the key's line in the saved file
  std::function<void(MainWindow&, const std::string& file_after)> check;
  std::vector<std::string> messages = {};  // the texts start-up shows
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
       [](MainWindow& f, const std::string&) {
         EXPECT_EQ(f.start_minimized_box.Value(), 1);
         EXPECT_EQ(f.Window().State(), WindowState::Minimized);
         EXPECT_TRUE(f.Window().Visible());
       }},
      {"Beep 0", "Beep", "0",
       [](MainWindow& f, const std::string&) { EXPECT_EQ(f.sound_box.Value(), 0); }},
      {"Beep 2", "Beep", "2",
       [](MainWindow& f, const std::string&) { EXPECT_EQ(f.sound_box.Value(), 0); }},
      {"IntervalLeft 5", "IntervalLeft", "5",
       [](MainWindow& f, const std::string&) {
         EXPECT_EQ(f.left.interval_slider.Value(), 10);
         EXPECT_EQ(f.right.interval_slider.Value(), 300);
       }},
      {"IntervalLeft 20000", "IntervalLeft", "20000",
       [](MainWindow& f, const std::string&) {
         EXPECT_EQ(f.left.interval_slider.Value(), 10);
         EXPECT_EQ(f.right.interval_slider.Value(), 300);
       }},
      {"IntervalLeft abc", "IntervalLeft", "abc",
       [](MainWindow& f, const std::string&) {
         EXPECT_EQ(f.left.interval_slider.Value(), 10);
         EXPECT_EQ(f.right.interval_slider.Value(), 300);
       }},
      {"IntervalRight 99999 (not even 16 bits)", "IntervalRight", "99999",
       [](MainWindow& f, const std::string&) {
         EXPECT_EQ(f.left.interval_slider.Value(), 150);
         EXPECT_EQ(f.right.interval_slider.Value(), 10);
       }},
      {"IntervalLeft with blanks", "IntervalLeft", " 200 ",
       [](MainWindow& f, const std::string&) { EXPECT_EQ(f.left.interval_slider.Value(), 200); }},
      {"ButtonNr 500", "ButtonNr", "500",
       [](MainWindow& f, const std::string&) {
         EXPECT_EQ(f.left.key_list.ListIndex(), -1);
         EXPECT_EQ(f.left.hotkey_label.Caption(), " Pause (Key)") << "the caption keeps its text";
         EXPECT_EQ(f.right.key_list.ListIndex(), 15);
         EXPECT_EQ(f.left.enable_box.Value(), 1);
       },
       {kNoSuchKey}},
      {"ButtonNr on the WM_HOTKEY row", "ButtonNr", "148",
       [](MainWindow& f, const std::string&) {
         EXPECT_EQ(f.left.hotkey_label.Caption(), "CTRL +WM_HOTKEY");
         EXPECT_EQ(f.left.hot_key.key_code, std::nullopt) << "786 does not fit a byte";
       },
       {kNoSuchKey}},
      {"ButtonNr empty", "ButtonNr", "",
       [](MainWindow& f, const std::string& file) {
         EXPECT_EQ(f.left.key_list.ListIndex(), 9);
         EXPECT_NE(file.find("\nButtonNr=9\n"), std::string::npos);
       }},
      {"300-character description", "LeftButtonSpecialKeyDesc", std::string(300, 'd'),
       [](MainWindow& f, const std::string&) {
         EXPECT_EQ(f.left.hot_key.prefix, std::string(149, 'd'));
         EXPECT_EQ(f.left.hotkey_label.Caption(), std::string(149, 'd') + "F8");
       }},
      {"LeftButtonHold 2 (greyed)", "LeftButtonHold", "2",
       [](MainWindow& f, const std::string&) { EXPECT_EQ(f.left.hold_box.Value(), 2); }},
      {"LeftButtonHold 3", "LeftButtonHold", "3",
       [](MainWindow& f, const std::string&) {
         EXPECT_EQ(f.left.hold_box.Value(), 0);
         EXPECT_EQ(f.right.hold_box.Value(), 0);
       }},
      {"LeftButtonSpecialKey 16 (no such modifier)", "LeftButtonSpecialKey", "16",
       [](MainWindow& f, const std::string&) { EXPECT_EQ(f.left.hot_key.modifiers, 16); },
       {kNoSuchModifiers}},
      {"LeftButtonSpecialKey 300 (no byte)", "LeftButtonSpecialKey", "300",
       [](MainWindow& f, const std::string&) {
         EXPECT_EQ(f.left.hot_key.unreadable_modifiers, "300");
         EXPECT_EQ(f.right.hot_key.unreadable_modifiers, std::nullopt);
       },
       {kNoSuchModifiers}},
      {"DisabledLeft abc", "DisabledLeft", "abc",
       [](MainWindow& f, const std::string&) {
         EXPECT_EQ(f.left.enable_box.Value(), 0);
         EXPECT_EQ(f.right.enable_box.Value(), 1);
       }},
      {"garbage bytes in a value", "IntervalLeft", std::string("\x01\xff\x7f\xc3", 4),
       [](MainWindow& f, const std::string&) {
         EXPECT_EQ(f.left.interval_slider.Value(), 10);
         EXPECT_EQ(f.right.interval_slider.Value(), 300);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh program for every file.
    Restart();
    platform.messages.clear();
    WriteIni(FileWith(c.key, c.value));
    Start();
    c.check(win(), IniText());
    EXPECT_FALSE(win().save_button.Visible());
    EXPECT_FALSE(win().unsaved.hot_keys_changed);
    std::vector<std::string> shown;
    for (const auto& m : platform.messages) shown.push_back(m.text);
    EXPECT_EQ(shown, c.messages);
  }
}

// The modifier byte is read as a number (blanks and a fraction allowed, the
// fraction rounded), and a key is registered only with the whole combination
// the file names: a text that is no byte, or a byte with a bit no modifier
// has, registers nothing and says so, and a Save keeps the file's text.
TEST_F(StartupTest, AModifierByteRegistersItsWholeCombinationOrNothing) {
  struct Case {
    const char* text;
    std::optional<std::uint8_t> registered;  // the left key's modifiers; nothing: no left key
    const char* saved;                       // the line a Save writes back
  };
  const Case cases[] = {
      {"2", kModControl, "2"},
      {"2.0", kModControl, "2"},
      {" 2 ", kModControl, "2"},
      {"2.5", kModControl, "2"},  // a tie goes to the even number
      {"260", std::nullopt, "260"},  // too large for a byte: no byte, not 4
      {"-1", std::nullopt, "-1"},    // not 255
      {"16", std::nullopt, "16"},    // a byte, but no modifier has that bit
      {"abc", std::nullopt, "abc"},
      {"", 0, "0"},  // an empty value is a missing one: the default, no modifier
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    Restart();
    platform.messages.clear();
    WriteIni(FileWith("LeftButtonSpecialKey", c.text));
    Start();
    EXPECT_TRUE(platform.IsRegistered(0, kEnd)) << "the right channel stands alone";
    for (int modifiers = 0; modifiers < 256; ++modifiers) {
      bool expected = c.registered && modifiers == *c.registered;
      EXPECT_EQ(platform.IsRegistered(static_cast<std::uint8_t>(modifiers), kF8), expected)
          << "F8 with modifiers " << modifiers;
    }
    std::vector<std::string> shown;
    for (const auto& m : platform.messages) shown.push_back(m.text);
    EXPECT_EQ(shown, c.registered ? std::vector<std::string>{}
                                  : std::vector<std::string>{kNoSuchModifiers});
    win().save_button.RaiseClick();
    EXPECT_NE(IniText().find(std::string("\nLeftButtonSpecialKey=") + c.saved + "\n"),
              std::string::npos)
        << IniText();
  }
}

// A switched-on channel whose row names no key gets no hot key, and the user
// is told so at every registration; a switched-off one is no one's concern.
TEST_F(StartupTest, ARowThatNamesNoKeyRegistersNothingAndSaysSo) {
  struct Case { const char* what; const char* row; const char* left_off; size_t messages; };
  const Case cases[] = {
      {"no row", "500", "0", 1},
      {"the hot-key message's row", "148", "0", 1},
      {"no row, channel off", "500", "1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    platform.messages.clear();
    WriteIni(FileWith("ButtonNr", c.row));
    std::string text = IniText();
    text.replace(text.find("DisabledLeft=0"), 14, std::string("DisabledLeft=") + c.left_off);
    WriteIni(text);
    Start();
    EXPECT_EQ(platform.RegisteredCount(), 1);
    EXPECT_TRUE(platform.IsRegistered(0, kEnd));
    ASSERT_EQ(platform.messages.size(), c.messages);
    for (const auto& m : platform.messages) {
      EXPECT_EQ(m.text, kNoSuchKey);
      EXPECT_EQ(m.title, kAppTitle);
    }
    // A Save that reloads registers again, and says it again.
    platform.messages.clear();
    win().unsaved.hot_keys_changed = true;
    win().save_button.RaiseClick();
    EXPECT_EQ(platform.messages.size(), c.messages);
    EXPECT_TRUE(platform.IsRegistered(0, kEnd));
  }
}

TEST_F(StartupTest, AGarbageFileRunsOnDefaultsAndKeepsItsBytes) {
  const std::string garbage("\x89PNG\r\n\x1a\n\x00\x01\xfe[\xff=\x02\n", 16);
  WriteIni(garbage);
  Start();
  MainWindow& f = win();
  EXPECT_EQ(f.left.key_list.ListIndex(), 9);
  EXPECT_EQ(f.left.interval_slider.Value(), 200);
  EXPECT_EQ(f.left.enable_box.Value(), 0);
  std::string after = IniText();
  EXPECT_EQ(after.substr(0, garbage.size()), garbage);
  EXPECT_NE(after.find("[Settings]"), std::string::npos);
}

// A settings file is a page of text: what is no plain file, or far larger,
// is not read (a pipe would stall the start for good, a huge file for long),
// not written, and the user is told that the defaults are in use.
TEST_F(StartupTest, ASettingsFileThatIsNoPlainFileOrFarTooLargeStartsOnDefaultsAndSaysSo) {
  const std::string settings = "[Settings]\nDisabledLeft=0\nIntervalLeft=500\n";
  struct Case {
    const char* what;
    std::function<bool(const std::string& path)> make;  // false: not on this system
    const char* reason;
  };
  const Case cases[] = {
      {"larger than 1 MiB",
       [&settings](const std::string& path) {
         fixture::WriteFile(path, settings + std::string(1024 * 1024, ';') + "\n");
         return true;
       },
       "It is larger than 1 MiB, far more than settings take."},
      {"a folder",
       [](const std::string& path) { return std::filesystem::create_directory(path); },
       "It is not a plain file."},
#ifndef _WIN32
      {"a pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; },
       "It is not a plain file."},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    std::filesystem::remove_all(IniPath());
    ASSERT_TRUE(c.make(IniPath()));
    const auto size_before = std::filesystem::is_regular_file(IniPath())
                                 ? std::filesystem::file_size(IniPath())
                                 : 0;
#ifndef _WIN32
    // A start that waits on the pipe is ended instead of the test.
    EXPECT_EXIT(
        {
          alarm(10);
          Start();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << "the start never waits";
    if (HasFailure()) return;  // the same start here would wait for good
#endif
    Start();
    MainWindow& f = win();
    EXPECT_EQ(f.left.interval_slider.Value(), 200);
    EXPECT_EQ(f.left.enable_box.Value(), 0);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, std::string("The settings could not be read:\r") +
                                             c.reason + "\r" + IniPath() +
                                             "\rThe program runs on its default settings.");
    EXPECT_EQ(platform.messages[0].title, kAppTitle);
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
    if (std::filesystem::is_regular_file(IniPath())) {
      EXPECT_EQ(std::filesystem::file_size(IniPath()), size_before) << "not written";
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
        << "nothing made beside it";
    platform.messages.clear();
  }
}

// A link named like the settings file that leads nowhere must not make the
// start create a file where it points.
TEST_F(StartupTest, ADanglingLinkNamedLikeTheSettingsFileDoesNotCreateItsTarget) {
  const std::string elsewhere = dir.File("elsewhere.txt");
  std::error_code ec;
  std::filesystem::create_symlink(elsewhere, IniPath(), ec);
  if (ec) GTEST_SKIP() << "no symbolic links here";
  Start();
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
  EXPECT_EQ(win().left.key_list.ListIndex(), 9);
  // The link's own name now holds the settings, as a plain file.
  EXPECT_FALSE(std::filesystem::is_symlink(IniPath()));
  EXPECT_NE(IniText().find("ButtonNr=9\n"), std::string::npos);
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
  EXPECT_TRUE(win().Window().Visible()) << "the program runs on";
}

TEST_F(StartupTest, ASecondInstanceEndsWithoutTouchingAnything) {
  for (bool with_file : {false, true}) {
    SCOPED_TRACE(with_file ? "with a file" : "without a file");
    app.reset();
    std::filesystem::remove(IniPath());
    platform.activated_instances.clear();
    platform.ended = false;
    app = std::make_unique<MainWindow>(platform.Services());
    VisibilityWatch watch(win().Window());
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
    EXPECT_FALSE(win().Window().Visible());
    EXPECT_EQ(watch.shown, std::vector<bool>{false}) << "hidden before it opened, never shown";
    EXPECT_EQ(platform.open_windows, std::vector<const Form*>{&win().Window()});
    EXPECT_EQ(win().left.key_list.ListCount(), 0) << "nothing of the load ran";
    win().Window().SetView(nullptr);
  }
}

TEST_F(StartupTest, AReloadSkipsTheFirstLoadSteps) {
  WriteIni(FileWith("Minimized", "1"));
  Start();
  MainWindow& f = win();
  f.Window().SetState(WindowState::Normal);  // the user restores the window
  std::string app_path = f.program_folder;
  platform.executable_directory = "/elsewhere";
  platform.another_instance = true;
  auto enabled_image = f.left.enabled_image.GetPicture();
  win().hot_keys.Unregister();
  f.Load();
  EXPECT_FALSE(platform.ended);
  EXPECT_EQ(f.program_folder, app_path);
  EXPECT_EQ(f.left.enabled_image.GetPicture(), enabled_image);
  EXPECT_EQ(f.Window().State(), WindowState::Normal);
  EXPECT_EQ(f.left.key_list.ListCount(), 152);
  EXPECT_EQ(platform.RegisteredCount(), 2);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(StartupTest, AReloadStopsTheChannelsAndReleasesAHeldButton) {
  WriteIni(FileWith("LeftButtonHold", "1"));
  Start();
  MainWindow& f = win();
  platform.PressHotKey(kModControl, kF8);
  ASSERT_TRUE(f.auto_fire.ClickTimer(f.left).Enabled());
  ASSERT_TRUE(f.left.button_held);
  ASSERT_TRUE(platform.tick_priority_raised);
  platform.mouse.clear();
  win().hot_keys.Unregister();
  f.Load();
  EXPECT_FALSE(f.auto_fire.ClickTimer(f.left).Enabled());
  EXPECT_FALSE(platform.tick_priority_raised);
  ASSERT_EQ(platform.mouse.size(), 1u);
  EXPECT_EQ(platform.mouse[0].event, fixture::kLeftUp);
  EXPECT_FALSE(f.left.button_held);
  EXPECT_EQ(f.Window().Caption(), kWindowTitle);
  platform.Advance(1000);
  EXPECT_EQ(platform.mouse.size(), 1u) << "no clicks after the reload";
}

TEST_F(StartupTest, ExitReleasesHotKeysAndAHeldButtonThenEnds) {
  WriteIni(FileWith("LeftButtonHold", "1"));
  Start();
  MainWindow& f = win();
  platform.PressHotKey(kModControl, kF8);
  ASSERT_TRUE(f.left.button_held);
  platform.mouse.clear();
  std::string before = IniText();
  f.left.interval_slider.SetEnabled(true);
  EXPECT_THROW(f.exit_button.RaiseClick(), ProcessEnded);
  EXPECT_EQ(platform.RegisteredCount(), 0);
  ASSERT_EQ(platform.mouse.size(), 1u);
  EXPECT_EQ(platform.mouse[0].event, fixture::kLeftUp);
  EXPECT_EQ(IniText(), before) << "nothing is saved";
}

TEST_F(StartupTest, ClosingTheWindowReleasesHotKeysAndAHeldButtonThenEnds) {
  WriteIni(FileWith("RightButtonHold", "1"));
  Start();
  MainWindow& f = win();
  platform.PressHotKey(0, kEnd);
  ASSERT_TRUE(f.right.button_held);
  platform.mouse.clear();
  EXPECT_THROW(f.Window().Unload(), ProcessEnded);
  EXPECT_TRUE(platform.ended);
  EXPECT_EQ(platform.RegisteredCount(), 0);
  EXPECT_FALSE(platform.PressHotKey(0, kEnd)) << "no key of ours is left with the system";
  ASSERT_EQ(platform.mouse.size(), 1u);
  EXPECT_EQ(platform.mouse[0].event, fixture::kRightUp);
}

TEST_F(StartupTest, TheSystemsRequestToEndReleasesHotKeysAndEveryHeldButtonThenEnds) {
  std::string file = FileWith("LeftButtonHold", "1");
  file.replace(file.find("RightButtonHold=0"), 17, "RightButtonHold=1");
  WriteIni(file);
  Start();
  MainWindow& f = win();
  platform.PressHotKey(kModControl, kF8);
  platform.PressHotKey(0, kEnd);
  platform.Advance(1000);
  ASSERT_TRUE(f.left.button_held && f.right.button_held);
  platform.mouse.clear();
  std::string before = IniText();
  EXPECT_THROW(platform.AskToQuit(), ProcessEnded);
  EXPECT_TRUE(platform.ended);
  EXPECT_EQ(platform.RegisteredCount(), 0);
  ASSERT_EQ(platform.mouse.size(), 2u);
  EXPECT_EQ(platform.mouse[0].event, fixture::kLeftUp);
  EXPECT_EQ(platform.mouse[1].event, fixture::kRightUp);
  EXPECT_EQ(IniText(), before) << "nothing is saved";
}

TEST_F(StartupTest, ARequestToEndInsideAMessageBoxReleasesTheHeldButton) {
  WriteIni(FileWith("RightButtonHold", "1"));
  Start();
  MainWindow& f = win();
  platform.PressHotKey(0, kEnd);
  ASSERT_TRUE(f.right.button_held);
  platform.mouse.clear();
  // The clash box of a Save is up when the request comes.
  f.left.key_list.SetListIndex(15);
  f.left.hot_key.modifiers = 0;
  f.left.hot_key.prefix = "";
  platform.on_message_box = [&](const FakePlatform::MessageRecord&) { platform.AskToQuit(); };
  EXPECT_THROW(f.save_button.RaiseClick(), ProcessEnded);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "You used the same Hotkey twice!");
  EXPECT_EQ(platform.RegisteredCount(), 0);
  ASSERT_EQ(platform.mouse.size(), 1u);
  EXPECT_EQ(platform.mouse[0].event, fixture::kRightUp);
}

TEST_F(StartupTest, TheProgramTakesTheSystemsRequestToEndOnlyWhileItLives) {
  EXPECT_TRUE(platform.HasQuitHandler());
  app.reset();
  EXPECT_FALSE(platform.HasQuitHandler());
  EXPECT_THROW(platform.AskToQuit(), ProcessEnded) << "the platform ends the process alone";
  EXPECT_TRUE(platform.mouse.empty());
}

TEST_F(StartupTest, TheMainWindowIsTheOnlyWindowAndGoesWithTheProgram) {
  WriteIni(kSavedFile);  // hot keys registered: no window of their own
  Start();
  EXPECT_EQ(platform.open_windows, std::vector<const Form*>{&win().Window()});
  app.reset();
  EXPECT_TRUE(platform.open_windows.empty());
  EXPECT_EQ(platform.RegisteredCount(), 0) << "the hot keys go with it";
}

TEST_F(StartupTest, WithNothingHeldExitSendsNoInput) {
  Start();
  EXPECT_THROW(win().exit_button.RaiseClick(), ProcessEnded);
  EXPECT_TRUE(platform.mouse.empty());
}

}  // namespace
}  // namespace pulsator
