// Timer ticks on the UI thread, on absolute deadlines: tick k of a timer armed
// at t0 with interval T falls due at t0 + k*T. A clock thread of our own sleeps
// to each deadline with microsecond precision and hands the tick to the UI
// thread; a tick that comes late because the UI thread was busy fires once,
// the deadlines it missed are skipped, and the next one keeps the grid.
// Nothing wakes up while no timer is armed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/controls.h"

class QObject;

namespace pulsator::qt {

class PreciseTimers : public pulsator::TimerService {
 public:
  using Clock = std::chrono::steady_clock;

  // Made on the UI thread: ticks are delivered to it.
  PreciseTimers();
  ~PreciseTimers() override;
  void Arm(Timer& timer, int interval_ms) override;
  void Disarm(Timer& timer) override;

 private:
  struct Slot {
    Clock::time_point origin;
    Clock::duration interval{};
    long long next = 1;            // index of the tick that falls due next
    bool pending = false;          // handed to the UI thread, not run yet
    std::uint64_t generation = 0;  // tells a tick of an earlier arming apart
  };
  void ClockLoop();
  void Deliver(Timer* timer, std::uint64_t generation);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  std::uint64_t generations_ = 0;
  std::map<Timer*, Slot> slots_;
  std::unique_ptr<QObject> ui_;
  std::thread clock_;
};

}  // namespace pulsator::qt
