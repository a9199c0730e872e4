// The message loop and the timers. Ticks are scheduled by the deadline
// scheduler and run between messages on the one user-interface thread. The
// loop sleeps in MsgWaitForMultipleObjectsEx on a high-resolution waitable
// timer set to the next deadline (or, without one, on a timeout with the
// system timer at 1 ms). While another loop runs (a message box, moving the
// window, dragging a scroll box) the backup timer, a coarse window timer on
// the message window, keeps the ticks coming.
#include "platform/win32/win32_platform.h"

#include <mmsystem.h>

#include "platform/win32/form_window.h"

namespace pulsator::win32 {
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

constexpr DeadlineScheduler::Nanos kNanosPerSecond = 1'000'000'000;
constexpr DeadlineScheduler::Nanos kNanosPerMilli = 1'000'000;

// Windows 11 lowers the timer resolution of windows it deems in the
// background unless the process opts out.
void KeepTimerResolution() {
  struct PowerThrottlingState { ULONG Version, ControlMask, StateMask; };
  using SetInformation = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto set = reinterpret_cast<SetInformation>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetProcessInformation")));
  if (!set) return;
  constexpr int kProcessPowerThrottling = 4;
  constexpr ULONG kIgnoreTimerResolution = 0x4;
  PowerThrottlingState state{1, kIgnoreTimerResolution, 0};
  set(GetCurrentProcess(), kProcessPowerThrottling, &state, sizeof(state));
}

}  // namespace

void Win32Platform::SetUpTimerResolution() {
  QueryPerformanceFrequency(&frequency_);
  KeepTimerResolution();
  wait_timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                       TIMER_ALL_ACCESS);
  if (!wait_timer_) period_raised_ = timeBeginPeriod(1) == TIMERR_NOERROR;
}

Win32Platform::Nanos Win32Platform::Now() const {
  if (clock_) return clock_();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  // Whole seconds and the rest apart, so the product cannot overflow.
  const Nanos frequency = frequency_.QuadPart;
  return counter.QuadPart / frequency * kNanosPerSecond +
         counter.QuadPart % frequency * kNanosPerSecond / frequency;
}

void Win32Platform::Arm(Timer& timer, int interval_ms) {
  scheduler_.Arm(timer, Now(), static_cast<Nanos>(interval_ms) * kNanosPerMilli);
  if (!backup_timer_on_ && message_window_)
    backup_timer_on_ = SetTimer(message_window_, kBackupTimerId, USER_TIMER_MINIMUM, nullptr) != 0;
}

void Win32Platform::Disarm(Timer& timer) {
  scheduler_.Disarm(timer);
  if (scheduler_.Empty() && backup_timer_on_) {
    KillTimer(message_window_, kBackupTimerId);
    backup_timer_on_ = false;
  }
}

void Win32Platform::RunDueTimers() {
  // One instant for the whole pass: a handler slower than its interval must
  // not keep the loop here for ever.
  scheduler_.RunDue(Now());
}

void Win32Platform::Dispatch(MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  auto it = root ? windows_.find(root) : windows_.end();
  if (it != windows_.end() && it->second->PreTranslate(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void Win32Platform::ProcessPendingEvents() {
  RunDueTimers();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Left for the loop that runs the program.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Dispatch(msg);
    RunDueTimers();
  }
}

void Win32Platform::WaitForWork() {
  std::optional<Nanos> due = scheduler_.NextDue();
  const DWORD flags = MWMO_INPUTAVAILABLE;
  if (!due) {
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, flags);
    return;
  }
  Nanos wait = *due - Now();
  if (wait <= 0) return;
  if (wait_timer_) {
    LARGE_INTEGER relative;
    relative.QuadPart = -((wait + 99) / 100);  // 100 ns units, negative: relative
    if (SetWaitableTimer(wait_timer_, &relative, 0, nullptr, nullptr, FALSE)) {
      MsgWaitForMultipleObjectsEx(1, &wait_timer_, INFINITE, QS_ALLINPUT, flags);
      return;
    }
  }
  MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>((wait + kNanosPerMilli - 1) / kNanosPerMilli),
                              QS_ALLINPUT, flags);
}

int Win32Platform::RunMessageLoop() {
  MSG msg;
  for (;;) {
    RunDueTimers();
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      Dispatch(msg);
      RunDueTimers();
    }
    WaitForWork();
  }
}

}  // namespace pulsator::win32
