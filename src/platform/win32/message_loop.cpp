// The message loop and the timers. Ticks are scheduled on absolute deadlines
// and handled between messages on the one user-interface thread. The loop
// sleeps in MsgWaitForMultipleObjectsEx on a high-resolution waitable timer
// set to the next deadline (or, without one, on a timeout with the system
// timer at 1 ms). While another loop runs (a message box, moving the window,
// dragging a scroll box) a coarse system timer keeps the ticks coming.
#include "platform/win32/win32_platform.h"

#include <mmsystem.h>

#include "platform/win32/form_window.h"

namespace pulsator::win32 {
namespace {

constexpr UINT_PTR kBackupTimerId = 1;

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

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

DeadlineSchedule::Micros Win32Platform::Now() const {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart / frequency_.QuadPart * 1000000 +
         counter.QuadPart % frequency_.QuadPart * 1000000 / frequency_.QuadPart;
}

void Win32Platform::Arm(Timer& timer, int interval_ms) {
  schedule_.Arm(&timer, Now(), static_cast<DeadlineSchedule::Micros>(interval_ms) * 1000);
  if (!backup_timer_on_ && app_window_)
    backup_timer_on_ = SetTimer(app_window_, kBackupTimerId, USER_TIMER_MINIMUM, nullptr) != 0;
}

void Win32Platform::Disarm(Timer& timer) {
  schedule_.Disarm(&timer);
  if (schedule_.Empty() && backup_timer_on_) {
    KillTimer(app_window_, kBackupTimerId);
    backup_timer_on_ = false;
  }
}

void Win32Platform::FireDueTimers() {
  // One instant for the whole pass: a handler slower than its interval must
  // not keep the loop here for ever.
  DeadlineSchedule::Micros now = Now();
  while (Timer* timer = schedule_.TakeDue(now)) timer->Fire();
}

void Win32Platform::Dispatch(MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  auto it = root ? windows_.find(root) : windows_.end();
  if (it != windows_.end() && it->second->PreTranslate(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void Win32Platform::DoEvents() {
  FireDueTimers();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Dispatch(msg);
    FireDueTimers();
  }
}

// Time-critical is the top of the normal priority class and needs no
// privilege: the loop runs ahead of a game's threads while a channel clicks.
void Win32Platform::SetTickPriority(bool raised) {
  SetThreadPriority(GetCurrentThread(),
                    raised ? THREAD_PRIORITY_TIME_CRITICAL : THREAD_PRIORITY_NORMAL);
}

void Win32Platform::WaitForWork() {
  std::optional<DeadlineSchedule::Micros> due = schedule_.NextDue();
  DWORD flags = MWMO_INPUTAVAILABLE;
  if (!due) {
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, flags);
    return;
  }
  DeadlineSchedule::Micros wait = *due - Now();
  if (wait <= 0) return;
  if (wait_timer_) {
    LARGE_INTEGER relative;
    relative.QuadPart = -wait * 10;  // 100 ns units, negative: relative
    if (SetWaitableTimer(wait_timer_, &relative, 0, nullptr, nullptr, FALSE)) {
      MsgWaitForMultipleObjectsEx(1, &wait_timer_, INFINITE, QS_ALLINPUT, flags);
      return;
    }
  }
  MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>((wait + 999) / 1000), QS_ALLINPUT,
                              flags);
}

int Win32Platform::RunMessageLoop() {
  MSG msg;
  for (;;) {
    FireDueTimers();
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      Dispatch(msg);
      FireDueTimers();
    }
    WaitForWork();
  }
}

LRESULT CALLBACK Win32Platform::AppProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && msg == WM_TIMER && wparam == kBackupTimerId) {
    self->FireDueTimers();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace pulsator::win32
