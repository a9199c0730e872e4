// The timers on the Qt event loop: the deadline scheduler decides when each
// timer falls due, and one kernel timer (timerfd, CLOCK_MONOTONIC, absolute
// expiry) is set to its earliest deadline. The event loop watches the timer's
// descriptor, so a tick runs within microseconds of its deadline rather than
// at the loop's millisecond timeout. While no timer is armed the kernel timer
// is off and nothing wakes the process.
#pragma once

#include <memory>
#include <optional>

#include "platform/timer.h"
#include "platform/deadline_scheduler.h"

class QSocketNotifier;

namespace pulsator::qt {

class LoopTimers : public TimerService {
 public:
  // Needs the Qt application object; throws std::system_error when the
  // kernel gives no timer.
  LoopTimers();
  ~LoopTimers() override;
  LoopTimers(const LoopTimers&) = delete;
  LoopTimers& operator=(const LoopTimers&) = delete;

  void Arm(Timer& timer, int interval_ms) override;
  void Disarm(Timer& timer) override;
  // Fires every timer due now, each at most once, then sets the kernel timer
  // to the next deadline. A tick may run a nested pass of the event loop,
  // which comes back here.
  void RunDue();

 private:
  // Sets the kernel timer to the scheduler's earliest deadline, or turns it
  // off when no timer is armed.
  void SetWakeUp();

  DeadlineScheduler scheduler_;
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  // The expiry the kernel timer is set to; nothing while it is off.
  std::optional<DeadlineScheduler::Nanos> wake_at_;
};

}  // namespace pulsator::qt
