// The ticks inside loops that are not ours, on the real clock: a message box
// and the loop that moves a dragged window. The window timer that drives
// ticks in such loops on many programs follows the 15.6 ms system tick, so a
// 10 ms timer ticks at most two deadlines in a row there; our ticks come from
// the deadline waker's posted message and keep every deadline. The check is
// a condition (a run of consecutive deadlines each ticked, waited for with a
// generous time-out), not a measure of speed.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/win32/win32_platform.h"
#include "win32_test_support.h"

namespace pulsator::win32 {
namespace {

using testing::OpenMessageBox;

constexpr int kInterval = 10;
// At 15.6 ms granularity a 10 ms timer ticks at most two deadlines in a row.
constexpr int kRunWanted = 10;

double NowMs() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The ticks of one timer against its deadline grid.
struct DeadlineGrid {
  double origin = 0;
  long last = 0;     // the deadline the last tick belonged to
  int run = 0;       // consecutive deadlines ticked, ending with the last
  int longest = 0;
  int ticks = 0;
  int early = 0;     // a tick before its deadline, or two for one deadline

  void Start() { origin = NowMs(); }
  void Tick() {
    ++ticks;
    auto deadline = static_cast<long>(std::floor((NowMs() - origin) / kInterval));
    if (deadline <= last) ++early;
    run = deadline == last + 1 ? run + 1 : 1;
    last = deadline;
    if (run > longest) longest = run;
  }
};

// Counts the waker's tick messages taken from the queue by any loop.
int g_tick_messages = 0;
HWND g_tick_target = nullptr;
LRESULT CALLBACK CountTickMessages(int code, WPARAM removed, LPARAM message) {
  const MSG& msg = *reinterpret_cast<MSG*>(message);
  if (code == HC_ACTION && removed == PM_REMOVE && msg.hwnd == g_tick_target &&
      msg.message == Win32Platform::kTickMessage)
    ++g_tick_messages;
  return CallNextHookEx(nullptr, code, removed, message);
}

class ModalTimingTest : public ::testing::Test {
 protected:
  ModalTimingTest() {
    timer.SetService(&platform);
    g_tick_messages = 0;
    g_tick_target = platform.HotKeyWindow();
    hook = SetWindowsHookExW(WH_GETMESSAGE, &CountTickMessages, nullptr, GetCurrentThreadId());
  }
  ~ModalTimingTest() override {
    timer.SetEnabled(false);
    if (hook) UnhookWindowsHookEx(hook);
  }
  void StartTimer() {
    grid.Start();
    timer.SetInterval(kInterval);
    timer.SetEnabled(true);
  }

  Win32Platform platform;
  Timer timer{"t"};
  DeadlineGrid grid;
  HHOOK hook = nullptr;
};

TEST_F(ModalTimingTest, InsideAMessageBoxEveryDeadlineGetsItsTick) {
  ASSERT_NE(hook, nullptr);
  bool box_seen = false;
  timer.OnTimer = [&] {
    HWND box = OpenMessageBox();
    if (!box) return;
    if (!box_seen) {
      box_seen = true;
      g_tick_messages = 1;  // this tick's; from here on only the box's loop takes them
      grid.ticks = 0;
    }
    grid.Tick();
    if (grid.longest >= kRunWanted) PostMessageW(box, WM_COMMAND, IDOK, 0);
  };
  // A guard against a hang: closes the box if the run never comes.
  UINT_PTR guard = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) {
    if (HWND box = OpenMessageBox()) PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  StartTimer();
  platform.ShowMessage("Ticking", "Modal timing test", MessageIcon::None);
  KillTimer(nullptr, guard);
  EXPECT_GE(grid.longest, kRunWanted) << "deadlines ticked in a row inside the box";
  EXPECT_EQ(grid.early, 0) << "a tick came before its deadline";
  EXPECT_GE(g_tick_messages, grid.ticks) << "each tick came with a tick message";
}

// A plain top-level window whose caption the test drags with the mouse.
class DraggedWindow {
 public:
  DraggedWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DraggedWindow::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"PulsatorDragTest";
    RegisterClassW(&wc);
    hwnd = CreateWindowExW(0, wc.lpszClassName, L"Drag me", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200,
                           150, 400, 250, nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(hwnd);
  }
  ~DraggedWindow() { DestroyWindow(hwnd); }
  // The middle of the caption bar, in screen pixels.
  POINT Caption() const {
    RECT r;
    GetWindowRect(hwnd, &r);
    return {(r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYFRAME) +
                                        GetSystemMetrics(SM_CYCAPTION) / 2};
  }
  static void Button(bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof(input));
  }

  HWND hwnd = nullptr;
  static inline bool moving = false;  // between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE
  static inline bool moved_once = false;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_ENTERSIZEMOVE) moving = moved_once = true;
    if (msg == WM_EXITSIZEMOVE) moving = false;
    return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
};

TEST_F(ModalTimingTest, WhileTheWindowIsDraggedEveryDeadlineGetsItsTick) {
  ASSERT_NE(hook, nullptr);
  DraggedWindow window;
  DraggedWindow::moving = DraggedWindow::moved_once = false;
  ASSERT_TRUE(testing::PumpUntil(platform, [&] { return IsWindowVisible(window.hwnd) != 0; }));
  POINT caption = window.Caption();
  ASSERT_TRUE(SetCursorPos(caption.x, caption.y));
  bool counting = false;
  timer.OnTimer = [&] {
    if (!DraggedWindow::moving) return;
    if (!counting) {
      counting = true;
      g_tick_messages = 1;  // this tick's; from here on only the move loop takes them
    }
    grid.Tick();
    if (grid.longest >= kRunWanted) DraggedWindow::Button(false);  // let go: the loop ends
  };
  // A guard against a hang: lets go of the button if the run never comes.
  UINT_PTR guard = SetTimer(nullptr, 0, 10000,
                            [](HWND, UINT, UINT_PTR, DWORD) { DraggedWindow::Button(false); });
  StartTimer();
  DraggedWindow::Button(true);  // on the caption: the system's move loop starts
  bool ended = testing::PumpUntil(
      platform, [&] { return DraggedWindow::moved_once && !DraggedWindow::moving; }, 15000);
  KillTimer(nullptr, guard);
  DraggedWindow::Button(false);
  ASSERT_TRUE(ended) << "the move loop did not start and end";
  EXPECT_GE(grid.longest, kRunWanted) << "deadlines ticked in a row while dragged";
  EXPECT_EQ(grid.early, 0) << "a tick came before its deadline";
  EXPECT_GE(g_tick_messages, grid.ticks) << "each tick came with a tick message";
}

// Where the system has no high-resolution timer, the 1 ms system timer is
// held while a timer is armed, and never while the program idles.
TEST(TimerResolutionTest, TheSystemTimerIsRaisedExactlyWhileATimerIsArmed) {
  Win32Platform platform(nullptr, Win32Platform::TimerChoice::SystemTimer);
  Timer a{"a"}, b{"b"};
  for (Timer* t : {&a, &b}) {
    t->SetService(&platform);
    t->SetEnabled(false);
    t->SetInterval(10);
  }
  struct Step { Timer* timer; bool enable; bool held; };
  const Step steps[] = {{&a, true, true},  {&b, true, true},   {&a, false, true},
                        {&b, false, false}, {&b, true, true},  {&b, false, false}};
  EXPECT_FALSE(platform.HoldsTimerResolution()) << "idle at the start";
  int n = 0;
  for (const Step& step : steps) {
    step.timer->SetEnabled(step.enable);
    EXPECT_EQ(platform.HoldsTimerResolution(), step.held) << "step " << n;
    ++n;
  }
}

TEST(TimerResolutionTest, AHighResolutionTimerNeedsNoSystemTimerRequest) {
  Win32Platform platform;
  Timer a{"a"};
  a.SetService(&platform);
  a.SetInterval(10);
  a.SetEnabled(true);
  EXPECT_FALSE(platform.HoldsTimerResolution());
  a.SetEnabled(false);
}

TEST(IdleLoopTest, TouchAndPenInputWakeTheIdleLoop) {
  Win32Platform platform;
  constexpr DWORD kTouch = 0x0800, kPointer = 0x1000;  // QS_TOUCH, QS_POINTER
  EXPECT_EQ(platform.IdleWakeMask() & (QS_ALLINPUT | kTouch | kPointer),
            static_cast<DWORD>(QS_ALLINPUT | kTouch | kPointer));
  // The loop waits with that mask and still ends when asked.
  PostQuitMessage(5);
  EXPECT_EQ(platform.RunMessageLoop(), 5);
}

}  // namespace
}  // namespace pulsator::win32
