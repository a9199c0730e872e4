// The message loop, timers, hot keys and the window-procedure hook of the
// Windows platform, on the real API.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/win32_platform.h"

namespace pulsator::win32 {
namespace {

class LoopTest : public ::testing::Test {
 protected:
  ~LoopTest() override {
    for (WindowHandle w : windows) platform.DestroyWindow(w);
  }
  WindowHandle HiddenWindow() {
    forms.push_back(std::make_unique<Form>("frmTest"));
    forms.back()->SetVisible(false);
    windows.push_back(platform.CreateWindowFor(*forms.back()));
    return windows.back();
  }
  Win32Platform platform;
  std::vector<std::unique_ptr<Form>> forms;
  std::vector<WindowHandle> windows;
};

TEST_F(LoopTest, ATimerTicksInsideDoEventsUntilItIsDisabled) {
  Timer timer("t");
  timer.SetService(&platform);
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.SetInterval(10);
  Sleep(35);
  platform.DoEvents();
  EXPECT_EQ(ticks, 1) << "a late tick comes once; the ones missed meanwhile are dropped";
  timer.SetEnabled(false);
  Sleep(30);
  platform.DoEvents();
  EXPECT_EQ(ticks, 1);
}

TEST_F(LoopTest, TicksKeepComingWhileAHandlerRunsItsOwnMessageLoop) {
  Timer timer("t");
  timer.SetService(&platform);
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.SetInterval(10);
  // A loop that is not ours, as a message box or a dragged window runs.
  DWORD until = GetTickCount() + 300;
  MSG msg;
  while (GetTickCount() < until) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    else Sleep(1);
  }
  EXPECT_GE(ticks, 3);
  timer.SetEnabled(false);
}

std::vector<std::uintptr_t> g_hotkeys;
WndProc g_previous = nullptr;
Win32Platform* g_platform = nullptr;

std::intptr_t Hook(WindowHandle hwnd, std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
  if (msg == kWmHotKey) {
    g_hotkeys.push_back(wparam);
    return 1;
  }
  return g_platform->CallWindowProc(g_previous, hwnd, msg, wparam, lparam);
}

TEST_F(LoopTest, TickPriorityRaisesTheLoopThreadAndLowersItAgain) {
  ASSERT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
  platform.SetTickPriority(true);
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
  platform.SetTickPriority(false);
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

TEST_F(LoopTest, TheHookGetsHotKeyMessagesAndPassesTheRestOn) {
  WindowHandle window = HiddenWindow();
  g_platform = &platform;
  g_hotkeys.clear();
  g_previous = platform.SetWindowProc(window, &Hook);
  ASSERT_NE(g_previous, nullptr);
  EXPECT_EQ(platform.SetWindowProc(window, &Hook), &Hook) << "the hook is now the procedure";

  PostMessageW(reinterpret_cast<HWND>(window), WM_HOTKEY, 1, 0);
  platform.DoEvents();
  EXPECT_EQ(g_hotkeys, std::vector<std::uintptr_t>{1});
  // Passed on to the window's own procedure, which keeps its title.
  SetWindowTextW(reinterpret_cast<HWND>(window), L"passed on");
  wchar_t title[32] = {};
  GetWindowTextW(reinterpret_cast<HWND>(window), title, 32);
  EXPECT_STREQ(title, L"passed on");
}

TEST_F(LoopTest, AHotKeyCombinationCanBeHeldOnlyOnce) {
  WindowHandle first = HiddenWindow(), second = HiddenWindow();
  ASSERT_TRUE(platform.RegisterHotKey(first, 0, kModControl | kModAlt, 0x7B));  // Ctrl+Alt+F12
  EXPECT_FALSE(platform.RegisterHotKey(second, 1, kModControl | kModAlt, 0x7B));
  EXPECT_TRUE(platform.RegisterHotKey(second, 1, kModShift | kModAlt, 0x7B)) << "other modifiers";
  platform.UnregisterHotKey(first, 0);
  EXPECT_TRUE(platform.RegisterHotKey(second, 0, kModControl | kModAlt, 0x7B));
  platform.UnregisterHotKey(second, 0);
  platform.UnregisterHotKey(second, 1);
}

}  // namespace
}  // namespace pulsator::win32
