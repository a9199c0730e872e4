// When the armed timers fall due. Deadlines count from the arm instant
// (arm + T, arm + 2T, ...), never from the previous tick, so a late tick does
// not shift the ones after it; a tick that comes late fires once and the
// deadlines missed meanwhile are dropped. Plain C++: the message loop supplies
// the clock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace pulsator {
class Timer;
}

namespace pulsator::win32 {

class DeadlineSchedule {
 public:
  using Micros = std::int64_t;

  void Arm(Timer* timer, Micros now, Micros interval);
  void Disarm(Timer* timer);
  bool Empty() const { return slots_.empty(); }
  // The earliest deadline of any armed timer.
  std::optional<Micros> NextDue() const;
  // The earliest timer due at `now` (ties in arming order), with its deadline
  // moved past `now`; null when none is due.
  Timer* TakeDue(Micros now);

 private:
  struct Slot { Micros origin, interval, due; std::uint64_t order; };
  std::map<Timer*, Slot> slots_;
  std::uint64_t next_order_ = 0;
};

}  // namespace pulsator::win32
