// Timer ticks on the UI thread, on absolute deadlines: tick k of a timer armed
// at t0 with interval T falls due at t0 + k*T. A tick that comes late because
// the thread was busy fires once; the deadlines it missed are skipped, and the
// next one keeps the grid. Nothing wakes up while no timer is armed.
#pragma once

#include <chrono>
#include <map>
#include <memory>

#include "platform/controls.h"

class QTimer;

namespace pulsator::qt {

class PreciseTimers : public pulsator::TimerService {
 public:
  using Clock = std::chrono::steady_clock;

  PreciseTimers();
  ~PreciseTimers() override;
  void Arm(Timer& timer, int interval_ms) override;
  void Disarm(Timer& timer) override;

 private:
  struct Slot {
    std::unique_ptr<QTimer> qtimer;
    Clock::time_point origin;
    Clock::duration interval{};
    long long next = 0;  // index of the tick that falls due next
    bool armed = false;
  };
  void OnTimeout(Timer& timer);
  void Schedule(Slot& slot);

  std::map<Timer*, Slot> slots_;
};

}  // namespace pulsator::qt
