// Timer ticks on the UI thread, on absolute deadlines: tick k of a timer armed
// at t0 with interval T falls due at t0 + k*T. Each timer is a kernel timer
// (timerfd, CLOCK_MONOTONIC, absolute first expiry and a period) whose
// descriptor the event loop watches, so a tick is handled within microseconds
// of its deadline rather than at the loop's millisecond timeout. A tick that
// comes late because the thread was busy fires once; the expirations it missed
// are skipped, and the next one keeps the grid. Nothing wakes up while no
// timer is armed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/controls.h"

class QSocketNotifier;

namespace pulsator::qt {

class PreciseTimers : public pulsator::TimerService {
 public:
  PreciseTimers();
  ~PreciseTimers() override;
  void Arm(Timer& timer, int interval_ms) override;
  void Disarm(Timer& timer) override;

 private:
  struct Slot {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::int64_t origin = 0;  // ns, CLOCK_MONOTONIC
    std::int64_t period = 0;  // ns; 0 while disarmed
    std::uint64_t generation = 0;
    std::int64_t fired = 0;   // deadline of the last tick run
  };
  // Runs every timer that has fallen due, the earliest deadline first, so that
  // timers due at the same instant (a click and the beep sequence) keep the
  // order in which they were started.
  void RunDue();

  std::map<Timer*, Slot> slots_;
  std::uint64_t generations_ = 0;
};

}  // namespace pulsator::qt
