// The global hot keys of the Windows platform: registered on its own
// message-only window, pressed through the system's keyboard input.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/win32_platform.h"
#include "win32_test_support.h"

namespace pulsator::win32 {
namespace {

using testing::OpenMessageBox;
using testing::PumpUntil;

constexpr std::uint8_t kCtrlShift = kModControl | kModShift;
constexpr std::uint8_t kCtrlAlt = kModControl | kModAlt;
// A press the test posts itself: every press before it has been handled
// once it arrives.
constexpr int kSentinel = 99;

void Key(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof(input));
}

// The user presses and releases the key with the modifiers held.
void Press(std::uint8_t modifiers, WORD key) {
  std::vector<WORD> held;
  if (modifiers & kModControl) held.push_back(VK_CONTROL);
  if (modifiers & kModShift) held.push_back(VK_SHIFT);
  if (modifiers & kModAlt) held.push_back(VK_MENU);
  if (modifiers & kModWin) held.push_back(VK_LWIN);
  for (WORD m : held) Key(m, true);
  Key(key, true);
  Key(key, false);
  for (auto m = held.rbegin(); m != held.rend(); ++m) Key(*m, false);
}

class HotKeyTest : public ::testing::Test {
 protected:
  HotKeyTest() {
    platform.SetPressHandler([this](int id) { presses.push_back(id); });
  }
  ~HotKeyTest() override {
    for (int id : {0, 1}) platform.Unregister(id);
  }
  // Every press made so far, after they have all been handled.
  std::vector<int> HandledPresses() {
    PostMessageW(platform.HotKeyWindow(), WM_HOTKEY, kSentinel, 0);
    bool arrived = PumpUntil(platform, [this] {
      return !presses.empty() && presses.back() == kSentinel;
    });
    EXPECT_TRUE(arrived) << "the posted press never reached the handler";
    std::vector<int> handled = presses;
    if (arrived) handled.pop_back();
    presses.clear();
    return handled;
  }

  Win32Platform platform;
  std::vector<int> presses;
};

TEST_F(HotKeyTest, EachRegisteredKeyReachesTheHandlerWithItsId) {
  ASSERT_EQ(platform.Register(0, kCtrlShift, VirtualKey{VK_F6}), HotKeyResult::Registered);
  ASSERT_EQ(platform.Register(1, kCtrlShift, VirtualKey{VK_F7}), HotKeyResult::Registered);
  // No window of the test has the focus: the keys go to the system.
  Press(kCtrlShift, VK_F7);
  Press(kCtrlShift, VK_F6);
  Press(kCtrlShift, VK_F7);
  EXPECT_EQ(HandledPresses(), (std::vector<int>{1, 0, 1}));
  Press(kModShift, VK_F6);  // other modifiers: another key
  Press(0, VK_F7);
  EXPECT_EQ(HandledPresses(), std::vector<int>{});
}

// A held key's repeats arrive as further WM_HOTKEY messages under Wine (and
// would on Windows without MOD_NOREPEAT): one press until the key comes up.
TEST_F(HotKeyTest, AHeldKeyIsOnePressUntilItIsReleased) {
  ASSERT_EQ(platform.Register(0, kCtrlShift, VirtualKey{VK_F6}), HotKeyResult::Registered);
  ASSERT_EQ(platform.Register(1, kCtrlShift, VirtualKey{VK_F7}), HotKeyResult::Registered);
  const LPARAM f6 = MAKELPARAM(MOD_CONTROL | MOD_SHIFT, VK_F6);
  Key(VK_CONTROL, true);
  Key(VK_SHIFT, true);
  Key(VK_F6, true);
  EXPECT_EQ(HandledPresses(), std::vector<int>{0});
  EXPECT_TRUE(platform.HotKeyHeld(0));
  // The system's repeats while the key stays down.
  for (int repeat = 0; repeat < 3; ++repeat) {
    Key(VK_F6, true);
    PostMessageW(platform.HotKeyWindow(), WM_HOTKEY, 0, f6);
  }
  Key(VK_F7, true);  // another hot key is not held up by it
  Key(VK_F7, false);
  EXPECT_EQ(HandledPresses(), std::vector<int>{1});

  Key(VK_F6, false);
  EXPECT_TRUE(PumpUntil(platform, [&] { return !platform.HotKeyHeld(0); }))
      << "the release was never noticed";
  Key(VK_F6, true);
  Key(VK_F6, false);
  EXPECT_EQ(HandledPresses(), std::vector<int>{0}) << "a new press after the release counts";
  Key(VK_SHIFT, false);
  Key(VK_CONTROL, false);
  EXPECT_TRUE(PumpUntil(platform, [&] { return !platform.HotKeyHeld(0); }));
}

TEST_F(HotKeyTest, ACombinationCanBeHeldOnlyOnce) {
  ASSERT_EQ(platform.Register(0, kCtrlAlt, VirtualKey{VK_F12}), HotKeyResult::Registered);
  EXPECT_EQ(platform.Register(1, kCtrlAlt, VirtualKey{VK_F12}), HotKeyResult::Taken);
  EXPECT_EQ(platform.Register(1, kModShift | kModAlt, VirtualKey{VK_F12}), HotKeyResult::Registered)
      << "other modifiers";
  EXPECT_EQ(platform.Register(0, kCtrlShift, VirtualKey{VK_F11}), HotKeyResult::Taken)
      << "an id holds one key at a time";
  // Another program (here another window) cannot take it either.
  Win32Platform other;
  EXPECT_EQ(other.Register(0, kCtrlAlt, VirtualKey{VK_F12}), HotKeyResult::Taken);
  platform.Unregister(0);
  EXPECT_EQ(platform.Register(0, kCtrlAlt, VirtualKey{VK_F12}), HotKeyResult::Registered);
}

// The Windows-key flag of a hand-edited file is MOD_WIN; a flag no modifier
// has registers nothing. Either way the bare key stays with other programs.
TEST_F(HotKeyTest, TheWindowsKeyFlagIsKeptAndNoFlagIsDropped) {
  ASSERT_EQ(platform.Register(0, kModWin, VirtualKey{VK_F6}), HotKeyResult::Registered);
  Win32Platform other;
  EXPECT_EQ(other.Register(3, 0, VirtualKey{VK_F6}), HotKeyResult::Registered) << "the bare key is free";
  other.Unregister(3);
  EXPECT_EQ(other.Register(3, kModWin, VirtualKey{VK_F6}), HotKeyResult::Taken);
  Press(0, VK_F6);
  EXPECT_EQ(HandledPresses(), std::vector<int>{});
  Press(kModWin, VK_F6);
  EXPECT_EQ(HandledPresses(), std::vector<int>{0});

  for (int unknown : {16, kModControl | 0x80}) {
    EXPECT_EQ(platform.Register(1, static_cast<std::uint8_t>(unknown), VirtualKey{VK_F7}),
              HotKeyResult::NotAvailable)
        << unknown;
    EXPECT_EQ(other.Register(3, 0, VirtualKey{VK_F7}), HotKeyResult::Registered) << unknown;
    other.Unregister(3);
    EXPECT_EQ(other.Register(3, kModControl, VirtualKey{VK_F7}), HotKeyResult::Registered) << unknown;
    other.Unregister(3);
  }
}

TEST_F(HotKeyTest, UnregisteringFreesTheCombinationAndSilencesTheKey) {
  ASSERT_EQ(platform.Register(0, kCtrlShift, VirtualKey{VK_F6}), HotKeyResult::Registered);
  Press(kCtrlShift, VK_F6);
  EXPECT_EQ(HandledPresses(), std::vector<int>{0});
  platform.Unregister(0);
  Press(kCtrlShift, VK_F6);
  EXPECT_EQ(HandledPresses(), std::vector<int>{});
  platform.Unregister(0);  // a second release changes nothing
  Win32Platform other;
  EXPECT_EQ(other.Register(3, kCtrlShift, VirtualKey{VK_F6}), HotKeyResult::Registered);
  other.Unregister(3);
}

TEST_F(HotKeyTest, APlatformThatEndsReleasesItsKeys) {
  {
    Win32Platform ending;
    ASSERT_EQ(ending.Register(0, kCtrlShift, VirtualKey{VK_F8}), HotKeyResult::Registered);
  }
  EXPECT_EQ(platform.Register(0, kCtrlShift, VirtualKey{VK_F8}), HotKeyResult::Registered);
}

bool g_pressed_in_box = false;

// A message box's own loop dispatches WM_HOTKEY to the message-only window:
// a press while a box is open (the hot-key registration error at start-up)
// is not lost.
TEST_F(HotKeyTest, APressWhileAMessageBoxIsOpenReachesTheHandlerThere) {
  ASSERT_EQ(platform.Register(0, kCtrlShift, VirtualKey{VK_F6}), HotKeyResult::Registered);
  bool box_open_at_press = false;
  platform.SetPressHandler([&](int id) {
    presses.push_back(id);
    HWND box = OpenMessageBox();
    box_open_at_press = box != nullptr;
    if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  // Once the box is up, the user presses the key.
  g_pressed_in_box = false;
  UINT_PTR press = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    if (!OpenMessageBox() || g_pressed_in_box) return;
    g_pressed_in_box = true;
    Press(kCtrlShift, VK_F6);
  });
  // A guard against a hang: closes the box if the press never arrives.
  UINT_PTR guard = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) {
    if (HWND box = OpenMessageBox()) PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  platform.ShowMessage("Error registering Hotkey!", "Hot-key test", MessageIcon::None);
  KillTimer(nullptr, press);
  KillTimer(nullptr, guard);
  EXPECT_EQ(presses, std::vector<int>{0});
  EXPECT_TRUE(box_open_at_press) << "handled inside the box's loop, not after it";
  platform.SetPressHandler([this](int id) { presses.push_back(id); });
  presses.clear();
}

TEST_F(HotKeyTest, TheWindowIsMessageOnlyAndShrugsOffOtherMessages) {
  HWND window = platform.HotKeyWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_NE(GetAncestor(window, GA_PARENT), GetDesktopWindow()) << "not a top-level window";
  EXPECT_FALSE(IsWindowVisible(window));
  ASSERT_EQ(platform.Register(1, kCtrlShift, VirtualKey{VK_F7}), HotKeyResult::Registered);

  for (UINT message : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_TIMER),
                       static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_USER + 1)})
    SendMessageW(window, message, 7, 0);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(HandledPresses(), std::vector<int>{}) << "only WM_HOTKEY is a press";
  EXPECT_TRUE(IsWindow(window)) << "closing it would silence the hot keys";

  // Without a handler a press goes nowhere.
  platform.SetPressHandler(nullptr);
  Press(kCtrlShift, VK_F7);
  platform.ProcessPendingEvents();
  platform.SetPressHandler([this](int id) { presses.push_back(id); });
  Press(kCtrlShift, VK_F7);
  EXPECT_EQ(HandledPresses(), std::vector<int>{1}) << "the key still works";
}

}  // namespace
}  // namespace pulsator::win32
