#include "platform/win32/loop/deadline_waker.h"

namespace pulsator::win32 {
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

}  // namespace

DeadlineWaker::DeadlineWaker(HWND target, UINT message, bool high_resolution)
    : target_(target), message_(message) {
  if (high_resolution) {
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                    TIMER_ALL_ACCESS);
    high_resolution_ = timer_ != nullptr;
  }
  if (!timer_) timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!timer_ || !stop_) return;
  thread_ = CreateThread(nullptr, 0, &DeadlineWaker::Run, this, 0, nullptr);
  // Its work is a post: at the top it is not delayed by a busy machine.
  if (thread_) SetThreadPriority(thread_, THREAD_PRIORITY_TIME_CRITICAL);
}

DeadlineWaker::~DeadlineWaker() {
  if (thread_) {
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  if (stop_) CloseHandle(stop_);
  if (timer_) CloseHandle(timer_);
}

void DeadlineWaker::WakeAfter(LONGLONG wait_100ns) {
  if (!thread_) return;
  LARGE_INTEGER due;
  // Negative: relative to now. Zero would mean an absolute time long past.
  due.QuadPart = -(wait_100ns > 0 ? wait_100ns : 1);
  SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
}

void DeadlineWaker::Cancel() {
  if (thread_) CancelWaitableTimer(timer_);
}

DWORD WINAPI DeadlineWaker::Run(LPVOID self_pointer) {
  auto* self = static_cast<DeadlineWaker*>(self_pointer);
  HANDLE handles[] = {self->stop_, self->timer_};
  for (;;) {
    DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (woke != WAIT_OBJECT_0 + 1) return 0;  // stopped, or the handles are gone
    if (self->posted_.exchange(true)) continue;  // the last one is still waiting
    if (!PostMessageW(self->target_, self->message_, 0, 0)) {
      // A full queue: try again shortly rather than leave the ticks stalled.
      self->posted_.store(false);
      self->WakeAfter(10'000);
    }
  }
}

}  // namespace pulsator::win32
