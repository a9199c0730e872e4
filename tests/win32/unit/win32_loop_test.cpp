// The message loop of the Windows platform on the real clock: the timers tick
// in the loop, in ProcessPendingEvents and inside loops that are not ours
// (a handler's own loop, a message box).
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/win32_platform.h"
#include "win32_test_support.h"

namespace pulsator::win32 {
namespace {

using testing::OpenMessageBox;

class LoopTest : public ::testing::Test {
 protected:
  LoopTest() { timer.SetService(&platform); }
  LARGE_INTEGER Counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
  }
  Win32Platform platform;
  Timer timer{"t"};
};

TEST_F(LoopTest, ATimerTicksInsideProcessPendingEventsUntilItIsDisabled) {
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.SetInterval(100);
  Sleep(350);
  platform.ProcessPendingEvents();
  EXPECT_EQ(ticks, 1) << "a late tick comes once; the ones missed meanwhile are dropped";
  timer.SetEnabled(false);
  Sleep(300);
  platform.ProcessPendingEvents();
  EXPECT_EQ(ticks, 1);
}

TEST_F(LoopTest, TheLoopWakesForEachDeadlineAndNeverTicksEarly) {
  constexpr int kInterval = 20, kTicks = 5;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> tick_ms;
  LARGE_INTEGER start = Counter();
  timer.OnTimer = [&] {
    tick_ms.push_back(static_cast<double>(Counter().QuadPart - start.QuadPart) * 1000.0 /
                      static_cast<double>(frequency.QuadPart));
    if (tick_ms.size() == kTicks) PostQuitMessage(7);
  };
  // A guard against a hang: ends the loop with another code.
  UINT_PTR guard =
      SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(-1); });
  timer.SetInterval(kInterval);
  EXPECT_EQ(platform.RunMessageLoop(), 7);
  KillTimer(nullptr, guard);
  ASSERT_EQ(tick_ms.size(), static_cast<size_t>(kTicks));
  for (int k = 0; k < kTicks; ++k)
    EXPECT_GE(tick_ms[k], (k + 1) * kInterval) << "tick " << k + 1 << " came before its deadline";
}

TEST_F(LoopTest, ProcessPendingEventsLeavesTheQuitToTheLoop) {
  PostQuitMessage(3);
  platform.ProcessPendingEvents();
  EXPECT_EQ(platform.RunMessageLoop(), 3);
}

TEST_F(LoopTest, TicksKeepComingWhileAHandlerRunsItsOwnMessageLoop) {
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.SetInterval(10);
  // A loop that is not ours, as a dragged window or scroll box runs.
  ULONGLONG until = GetTickCount64() + 10000;
  MSG msg;
  while (ticks < 3 && GetTickCount64() < until) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&msg);
    else
      Sleep(1);
  }
  EXPECT_GE(ticks, 3);
}

TEST_F(LoopTest, TicksKeepComingInsideAMessageBox) {
  int ticks_in_box = 0;
  timer.OnTimer = [&] {
    HWND box = OpenMessageBox();
    if (!box) return;
    if (++ticks_in_box == 3) PostMessageW(box, WM_COMMAND, IDOK, 0);
  };
  // A guard against a hang: closes the box if the ticks never come.
  UINT_PTR guard = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) {
    if (HWND box = OpenMessageBox()) PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  timer.SetInterval(10);
  platform.ShowMessage("Ticking", "Loop test", MessageIcon::None);
  KillTimer(nullptr, guard);
  EXPECT_EQ(ticks_in_box, 3);
  EXPECT_EQ(OpenMessageBox(), nullptr);
}

TEST_F(LoopTest, TickPriorityRaisesTheLoopThreadAndLowersItAgain) {
  ASSERT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
  platform.SetTickPriority(true);
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
  platform.SetTickPriority(false);
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

}  // namespace
}  // namespace pulsator::win32
