// The two global hot keys: registration with the platform, the report of a
// key that fails, and the dispatch of a press to its channel.
#include "hotkeys/hot_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/product.h"
#include "platform/fake/fake_platform.h"
#include "test_keys.h"
#include "window/main_window_design.h"

namespace pulsator {
namespace {

const std::string kRegisterError =
    "Error registering Hotkey!\rHave you started the program twice?";
const std::string kNotAvailableError =
    "Error registering Hotkey!\rThis key is not available on this keyboard.";

// Keeps the press handler the hot keys install, so that a test can deliver
// ids the platform would never send for a registration.
struct HandlerKeepingPlatform : FakePlatform {
  void SetPressHandler(std::function<void(int id)> on_press) override {
    handler = on_press;
    FakePlatform::SetPressHandler(std::move(on_press));
  }
  std::function<void(int id)> handler;
};

class HotKeysTest : public ::testing::Test {
 protected:
  HotKeysTest() { hot_keys = MakeHotKeys(); }

  std::unique_ptr<HotKeys> MakeHotKeys() {
    auto made = std::make_unique<HotKeys>(platform, platform, left, right);
    made->on_press = [this](Channel& channel) { presses.push_back(channel.traits.side); };
    return made;
  }
  static void Want(Channel& channel, bool on, VirtualKey key, std::uint8_t modifiers) {
    channel.hot_key.wanted = on;
    channel.hot_key.key_code = key;
    channel.hot_key.modifiers = modifiers;
  }
  void Register(bool left_on, VirtualKey left_key, std::uint8_t left_mod, bool right_on,
                VirtualKey right_key, std::uint8_t right_mod) {
    Want(left, left_on, left_key, left_mod);
    Want(right, right_on, right_key, right_mod);
    hot_keys->Register();
  }

  HandlerKeepingPlatform platform;
  std::unique_ptr<Form> window = BuildMainWindow();
  Channel left{*window, kLeftChannel};
  Channel right{*window, kRightChannel};
  std::vector<Side> presses;
  std::unique_ptr<HotKeys> hot_keys;  // last: goes first
};

TEST_F(HotKeysTest, EachEnabledChannelGetsItsKeyAndItsPressesToggleIt) {
  struct Case { bool left_on, right_on; std::vector<Side> expected; int registered; };
  const Case cases[] = {
      {true, true, {Side::Left, Side::Right}, 2},
      {true, false, {Side::Left}, 1},
      {false, true, {Side::Right}, 1},
      {false, false, {}, 0},
  };
  for (const Case& c : cases) {
    presses.clear();
    Register(c.left_on, kPause, 0, c.right_on, kEnd, kModControl);
    EXPECT_EQ(platform.RegisteredCount(), c.registered);
    EXPECT_TRUE(hot_keys->Registered()) << "also with nothing registered";
    platform.PressHotKey(0, kPause);
    platform.PressHotKey(kModControl, kEnd);
    platform.PressHotKey(0, kEnd);  // the right key without its modifier is another key
    EXPECT_EQ(presses, c.expected);
    hot_keys->Unregister();
    EXPECT_EQ(platform.RegisteredCount(), 0);
    EXPECT_FALSE(hot_keys->Registered());
  }
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(HotKeysTest, AChannelWithoutAKeyCodeRegistersNothingAndSaysSo) {
  Register(true, kPause, 0, true, kEnd, 0);
  hot_keys->Unregister();
  right.hot_key.key_code = std::nullopt;  // its row names no hot key
  hot_keys->Register();
  EXPECT_EQ(platform.RegisteredCount(), 1);
  EXPECT_TRUE(platform.IsRegistered(0, kPause));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text,
            "Error registering Hotkey!\rThe settings file names no usable key for it.")
      << "the file is to blame, not the keyboard";
  EXPECT_EQ(platform.messages[0].title, kAppTitle);
  // Switched off, it asks for nothing and so hears of nothing.
  hot_keys->Unregister();
  platform.messages.clear();
  right.hot_key.wanted = false;
  hot_keys->Register();
  EXPECT_EQ(platform.RegisteredCount(), 1);
  EXPECT_TRUE(platform.messages.empty());
}

// The modifier byte comes from the settings file as it stands: the Windows
// key is a modifier of its own, any other unknown bit makes no hot key, and
// no combination is ever registered without a modifier it names.
TEST_F(HotKeysTest, AModifierByteIsRegisteredWhole) {
  const std::string kUnknownModifier =
      "Error registering Hotkey!\rThe settings file gives it modifier keys that do not exist.";
  struct Case { std::uint8_t modifiers; bool registered; };
  const Case cases[] = {
      {kModWin, true},
      {kModWin | kModControl, true},
      {kModAlt | kModControl | kModShift | kModWin, true},
      {16, false},
      {kModWin | 16, false},
      {kModControl | 0x80, false},
      {0xFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.modifiers));
    platform.messages.clear();
    Register(true, kF8, c.modifiers, true, kEnd, 0);
    EXPECT_EQ(platform.IsRegistered(c.modifiers, kF8), c.registered);
    for (std::uint8_t narrower = 0; narrower < c.modifiers; ++narrower) {
      if ((narrower & c.modifiers) == narrower) {
        EXPECT_FALSE(platform.IsRegistered(narrower, kF8)) << "widened to " << int(narrower);
      }
    }
    EXPECT_TRUE(platform.IsRegistered(0, kEnd)) << "the other channel's key stands";
    if (c.registered) {
      EXPECT_TRUE(platform.messages.empty());
    } else {
      ASSERT_EQ(platform.messages.size(), 1u);
      EXPECT_EQ(platform.messages[0].text, kUnknownModifier);
      EXPECT_EQ(platform.messages[0].title, kAppTitle);
    }
    hot_keys->Unregister();
  }
}

TEST_F(HotKeysTest, RegisteringOpensNoWindow) {
  Register(true, kPause, 0, true, kEnd, 0);
  EXPECT_TRUE(platform.open_windows.empty());
  platform.PressHotKey(0, kPause);
  EXPECT_EQ(presses, std::vector<Side>{Side::Left});
}

TEST_F(HotKeysTest, EachFailingKeyIsReportedOnce) {
  platform.TakeHotKey(0, kPause);
  platform.TakeHotKey(0, kEnd);
  Register(true, kPause, 0, true, kEnd, 0);
  ASSERT_EQ(platform.messages.size(), 2u);
  for (const auto& m : platform.messages) {
    EXPECT_EQ(m.text, kRegisterError);
    EXPECT_EQ(m.title, kAppTitle);
    EXPECT_EQ(m.icon, MessageIcon::None);
  }
  EXPECT_TRUE(hot_keys->Registered());
  EXPECT_EQ(platform.RegisteredCount(), 0) << "a failed key stays inactive";
}

TEST_F(HotKeysTest, TakenAndNotAvailableAreEachReportedWithTheirOwnCause) {
  struct Case {
    const char* what;
    bool not_available;  // else taken by another program
    bool right_fails;    // else the left key fails
  } cases[] = {
      {"left taken", false, false},
      {"right taken", false, true},
      {"left not on this keyboard", true, false},
      {"right not on this keyboard", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandlerKeepingPlatform own;
    Channel l{*window, kLeftChannel}, r{*window, kRightChannel};
    HotKeys keys(own, own, l, r);
    std::vector<Side> pressed;
    keys.on_press = [&](Channel& channel) { pressed.push_back(channel.traits.side); };
    VirtualKey failing = c.right_fails ? kEnd : kPause;
    if (c.not_available)
      own.RemoveKey(failing);
    else
      own.TakeHotKey(0, failing);
    Want(l, true, kPause, 0);
    Want(r, true, kEnd, 0);
    keys.Register();
    ASSERT_EQ(own.messages.size(), 1u);
    EXPECT_EQ(own.messages[0].text, c.not_available ? kNotAvailableError : kRegisterError);
    EXPECT_EQ(own.messages[0].title, kAppTitle);
    EXPECT_EQ(own.messages[0].icon, MessageIcon::None);
    // The other key works all the same.
    VirtualKey working = c.right_fails ? kPause : kEnd;
    EXPECT_TRUE(own.PressHotKey(0, working));
    EXPECT_FALSE(own.PressHotKey(0, failing));
    EXPECT_EQ(pressed, std::vector<Side>{c.right_fails ? Side::Left : Side::Right});
  }
}

TEST_F(HotKeysTest, TheSameKeyForBothChannelsWorksOnlyForTheLeft) {
  Register(true, kF8, 0, true, kF8, 0);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, kRegisterError);
  platform.PressHotKey(0, kF8);
  EXPECT_EQ(presses, std::vector<Side>{Side::Left});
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

TEST_F(HotKeysTest, AfterManyReleasesEachPressReachesItsChannelExactlyOnce) {
  for (int i = 0; i < 3; ++i) {  // start-up, then two reloads
    Register(true, kPause, 0, true, kEnd, 0);
    hot_keys->Unregister();
  }
  Register(true, kPause, 0, true, kEnd, 0);
  platform.PressHotKey(0, kEnd);
  platform.PressHotKey(0, kPause);
  platform.PressHotKey(0, kEnd);
  EXPECT_EQ(presses, (std::vector<Side>{Side::Right, Side::Left, Side::Right}));
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(HotKeysTest, UnknownIdsDoNothing) {
  Register(true, kPause, 0, true, kEnd, 0);
  ASSERT_TRUE(platform.handler);
  for (int id : {2, 255, -1, 786}) platform.handler(id);
  EXPECT_TRUE(presses.empty());
  platform.handler(1);  // the right channel's id goes through the same door
  EXPECT_EQ(presses, std::vector<Side>{Side::Right});
}

TEST_F(HotKeysTest, WithNoOneToTellAPressIsDropped) {
  Register(true, kPause, 0, true, kEnd, 0);
  hot_keys->on_press = nullptr;
  bool delivered = false;
  EXPECT_NO_THROW(delivered = platform.PressHotKey(0, kPause));
  EXPECT_TRUE(delivered) << "the press reaches the hot keys and is dropped there";
  // The dropped press undid nothing: told again, the hot keys pass the next one on.
  hot_keys->on_press = [this](Channel& channel) { presses.push_back(channel.traits.side); };
  platform.PressHotKey(0, kPause);
  EXPECT_EQ(presses, std::vector<Side>{Side::Left});
}

TEST_F(HotKeysTest, WhileReleasedTheKeysDoNothing) {
  Register(true, kPause, 0, true, kEnd, 0);
  hot_keys->Unregister();
  hot_keys->Unregister();  // a second release is a no-op
  EXPECT_FALSE(platform.PressHotKey(0, kPause));
  EXPECT_TRUE(presses.empty());
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(HotKeysTest, TheDestructorReleasesTheKeysAndANewOneTakesThePresses) {
  Register(true, kPause, 0, true, kEnd, 0);
  hot_keys.reset();
  EXPECT_EQ(platform.RegisteredCount(), 0);
  EXPECT_FALSE(platform.handler) << "no press reaches the destroyed object";
  EXPECT_FALSE(platform.PressHotKey(0, kPause));
  // Made again, the new object gets the presses.
  hot_keys = MakeHotKeys();
  Register(true, kPause, 0, false, kEnd, 0);
  EXPECT_TRUE(platform.messages.empty())
      << "a new object starts unregistered: no 'already loaded' warning";
  platform.PressHotKey(0, kPause);
  EXPECT_EQ(presses, std::vector<Side>{Side::Left});
}

}  // namespace
}  // namespace pulsator
