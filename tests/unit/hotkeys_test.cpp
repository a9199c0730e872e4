// The hot-key module: registration on the hidden hot-key window, the hook and
// the dispatch of a press to the channels.
#include "hotkeys/mod_hot_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "window/product.h"

namespace pulsator {
namespace {

const std::string kRegisterError =
    "Error registering Hotkey!\rHave you started the program twice?";
constexpr std::uint8_t kPause = 19, kEnd = 35, kF8 = 119;

// Stands in for the hot-key window's own procedure, to see what is passed on.
struct Passed { std::uint32_t message; std::uintptr_t wparam; std::intptr_t lparam; };
std::vector<Passed> g_passed;
std::intptr_t OwnProc(WindowHandle, std::uint32_t message, std::uintptr_t wparam,
                      std::intptr_t lparam) {
  g_passed.push_back({message, wparam, lparam});
  return 42;
}

class HotKeysTest : public ::testing::Test {
 protected:
  HotKeysTest() {
    hk.StartAction = [this](const bool& right) { presses.push_back(right); };
    g_passed.clear();
  }
  void Register(bool left_on, std::uint8_t left_key, std::uint8_t left_mod, bool right_on,
                std::uint8_t right_key, std::uint8_t right_mod) {
    hk.RegisterHotkeys(left_on, left_key, left_mod, right_on, right_key, right_mod);
  }

  FakePlatform platform;
  ModHotKey hk{platform};
  std::vector<bool> presses;
};

TEST_F(HotKeysTest, EachEnabledChannelGetsItsKeyAndItsPressesToggleIt) {
  struct Case { bool left_on, right_on; std::vector<bool> expected; int registered; };
  const Case cases[] = {
      {true, true, {false, true}, 2},
      {true, false, {false}, 1},
      {false, true, {true}, 1},
      {false, false, {}, 0},
  };
  for (const Case& c : cases) {
    presses.clear();
    Register(c.left_on, kPause, 0, c.right_on, kEnd, kModControl);
    EXPECT_EQ(platform.RegisteredCount(), c.registered);
    EXPECT_TRUE(hk.HotkeysRegistered) << "also with nothing registered";
    EXPECT_EQ(platform.CurrentWindowProc(hk.HotkeyWindow()), &ModHotKey::HotkeyWndProc);
    platform.PressHotKey(0, kPause);
    platform.PressHotKey(kModControl, kEnd);
    platform.PressHotKey(0, kEnd);  // the right key without its modifier is another key
    EXPECT_EQ(presses, c.expected);
    hk.UnregisterHotkeys();
    EXPECT_EQ(platform.RegisteredCount(), 0);
    EXPECT_FALSE(hk.HotkeysRegistered);
  }
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(HotKeysTest, TheHotKeyWindowStaysHidden) {
  Register(true, kPause, 0, true, kEnd, 0);
  ASSERT_NE(hk.frmTempHotkey(), nullptr);
  EXPECT_FALSE(hk.frmTempHotkey()->Visible());
  EXPECT_EQ(hk.frmTempHotkey()->Caption(), "frmTempHotkey");
}

TEST_F(HotKeysTest, EachFailingKeyIsReportedOnce) {
  platform.TakeHotKey(0, kPause);
  platform.TakeHotKey(0, kEnd);
  Register(true, kPause, 0, true, kEnd, 0);
  ASSERT_EQ(platform.messages.size(), 2u);
  for (const auto& m : platform.messages) {
    EXPECT_EQ(m.text, kRegisterError);
    EXPECT_EQ(m.title, kAppTitle);
  }
  EXPECT_TRUE(hk.HotkeysRegistered);
  EXPECT_EQ(platform.CurrentWindowProc(hk.HotkeyWindow()), &ModHotKey::HotkeyWndProc)
      << "the hook is set up all the same";
}

TEST_F(HotKeysTest, TheSameKeyForBothChannelsWorksOnlyForTheLeft) {
  Register(true, kF8, 0, true, kF8, 0);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, kRegisterError);
  platform.PressHotKey(0, kF8);
  EXPECT_EQ(presses, std::vector<bool>{false});
}

TEST_F(HotKeysTest, RegisteringTwiceWarnsThenFailsOnTheKeysStillHeld) {
  Register(true, kPause, 0, false, kEnd, 0);
  Register(true, kPause, 0, true, kEnd, 0);
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_EQ(platform.messages[0].text, "Hotkey already loaded.. Error?");
  EXPECT_EQ(platform.messages[0].title, kAppTitle);
  EXPECT_EQ(platform.messages[1].text, kRegisterError);
  EXPECT_TRUE(platform.IsRegistered(0, kEnd)) << "the right key registers as usual";
}

TEST_F(HotKeysTest, OtherMessagesReachTheWindowsOwnProcedureOnceHoweverOftenRegistered) {
  WindowHandle window = hk.HotkeyWindow();
  platform.SetWindowProc(window, &OwnProc);
  for (int i = 0; i < 3; ++i) {  // start-up, then two reloads
    Register(true, kPause, 0, true, kEnd, 0);
    hk.UnregisterHotkeys();
  }
  Register(true, kPause, 0, true, kEnd, 0);
  EXPECT_EQ(hk.PrevWndProc, &OwnProc);
  EXPECT_EQ(platform.SendMessage(window, 0x0010, 7, 9), 42);
  ASSERT_EQ(g_passed.size(), 1u);
  EXPECT_EQ(g_passed[0].message, 0x0010u);
  EXPECT_EQ(g_passed[0].wparam, 7u);
  EXPECT_EQ(g_passed[0].lparam, 9);
  // The hot-key message is the hook's own and goes no further.
  EXPECT_EQ(platform.SendMessage(window, kWmHotKey, 1, 0), 1);
  EXPECT_EQ(g_passed.size(), 1u);
  EXPECT_EQ(presses, std::vector<bool>{true});
}

TEST_F(HotKeysTest, UnknownIdsDoNothing) {
  Register(true, kPause, 0, true, kEnd, 0);
  EXPECT_EQ(platform.SendMessage(hk.HotkeyWindow(), kWmHotKey, 2, 0), 1);
  hk.HotkeyPressed(255);
  EXPECT_TRUE(presses.empty());
}

TEST_F(HotKeysTest, WhileReleasedTheKeysDoNothing) {
  Register(true, kPause, 0, true, kEnd, 0);
  hk.UnregisterHotkeys();
  hk.UnregisterHotkeys();  // a second release is a no-op
  EXPECT_FALSE(platform.PressHotKey(0, kPause));
  EXPECT_TRUE(presses.empty());
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(HotKeysTest, UnloadingTheHotKeyWindowReleasesAndDestroysIt) {
  WindowHandle window = hk.HotkeyWindow();
  Register(true, kPause, 0, true, kEnd, 0);
  hk.frmTempHotkey_Unload();
  EXPECT_FALSE(hk.HotkeysRegistered);
  EXPECT_EQ(platform.RegisteredCount(), 0);
  EXPECT_FALSE(platform.WindowExists(window));
  // Used again, a new window gets its own hook.
  Register(true, kPause, 0, false, kEnd, 0);
  WindowHandle again = hk.HotkeyWindow();
  EXPECT_NE(again, window);
  EXPECT_EQ(platform.CurrentWindowProc(again), &ModHotKey::HotkeyWndProc);
  EXPECT_NE(hk.PrevWndProc, &ModHotKey::HotkeyWndProc);
  platform.PressHotKey(0, kPause);
  EXPECT_EQ(presses, std::vector<bool>{false});
}

}  // namespace
}  // namespace pulsator
