// The message loop and the timers. Ticks are scheduled by the deadline
// scheduler and run on the one user-interface thread. The deadline waker
// posts a tick message to the message-only window when the next deadline
// comes, so the ticks keep their deadlines in our loop and in every loop
// that is not ours (a message box, moving the window, dragging a scroll box)
// alike. Where the system has no high-resolution timer, the system timer is
// set to 1 ms while a timer is armed, and left alone while the program idles.
#include "platform/win32/win32_platform.h"

#include <mmsystem.h>

#include "platform/win32/window/form_window.h"
#include "platform/win32/loop/power_throttling.h"

namespace pulsator::win32 {
namespace {

// Windows 8 and later: touch and pen input wake the idle loop too. MinGW
// defines them only for builds that target Windows 8.
#ifndef QS_TOUCH
#define QS_TOUCH 0x0800
#endif
#ifndef QS_POINTER
#define QS_POINTER 0x1000
#endif

constexpr DeadlineScheduler::Nanos kNanosPerSecond = 1'000'000'000;
constexpr DeadlineScheduler::Nanos kNanosPerMilli = 1'000'000;

}  // namespace

void Win32Platform::SetUpTimers(TimerChoice choice) {
  QueryPerformanceFrequency(&frequency_);
  OptOutOfPowerThrottling();
  waker_ = std::make_unique<DeadlineWaker>(message_window_, kTickMessage,
                                           choice == TimerChoice::Best);
  wake_mask_ = QS_ALLINPUT | QS_TOUCH | QS_POINTER;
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
  HoldTimerResolution();
  ScheduleWake();
}

void Win32Platform::Disarm(Timer& timer) {
  scheduler_.Disarm(timer);
  HoldTimerResolution();
  ScheduleWake();
}

void Win32Platform::HoldTimerResolution() {
  // Only a timer without high resolution follows the system timer.
  bool wanted = waker_ && !scheduler_.Empty() && !waker_->HighResolution();
  if (wanted == period_raised_) return;
  if (wanted) {
    period_raised_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  } else {
    timeEndPeriod(1);
    period_raised_ = false;
  }
}

void Win32Platform::ScheduleWake() {
  if (!waker_) return;  // the platform is going
  std::optional<Nanos> due = scheduler_.NextDue();
  if (due == wake_due_) return;  // already set for it
  wake_due_ = due;
  if (!due) {
    waker_->Cancel();
    return;
  }
  Nanos wait = *due - Now();
  waker_->WakeAfter(wait > 0 ? (wait + 99) / 100 : 0);  // 100 ns units
}

void Win32Platform::OnTickMessage() {
  waker_->Delivered();
  wake_due_.reset();  // the wake-up is spent: the next one is set anew
  RunDueTimers();
}

void Win32Platform::RunDueTimers() {
  // One instant for the whole pass: a handler slower than its interval must
  // not keep the loop here for ever.
  scheduler_.RunDue(Now());
  ScheduleWake();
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
  // The deadline waker's message ends the wait when a tick falls due; had it
  // no thread, the wait ends by itself at the next deadline.
  DWORD timeout = INFINITE;
  std::optional<Nanos> due = scheduler_.NextDue();
  if (due && !waker_->Works()) {
    Nanos wait = *due - Now();
    if (wait <= 0) return;
    timeout = static_cast<DWORD>((wait + kNanosPerMilli - 1) / kNanosPerMilli);
  }
  if (MsgWaitForMultipleObjectsEx(0, nullptr, timeout, wake_mask_, MWMO_INPUTAVAILABLE) !=
      WAIT_FAILED)
    return;
  // Windows 7 refuses the touch and pen flags.
  if (wake_mask_ != QS_ALLINPUT) {
    wake_mask_ = QS_ALLINPUT;
    return;
  }
  Sleep(1);  // never spin on a failing wait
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
