// When the armed timers fall due; every back end runs its timers through it.
// Deadlines count from the arm instant (arm + T, arm + 2T, ...), never from
// the previous tick, so a late tick does not shift the ones after it; a tick
// that comes late fires once and the deadlines missed meanwhile are dropped.
// Timers due together run earliest deadline first, ties in arming order.
// Plain C++: the back end supplies the clock and the waiting.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace pulsator {

class Timer;

class DeadlineScheduler {
 public:
  using Nanos = std::int64_t;

  // (Re)starts the timer's grid at `now`.
  void Arm(Timer& timer, Nanos now, Nanos interval);
  void Disarm(Timer& timer);
  bool Empty() const { return slots_.empty(); }
  // The earliest deadline of any armed timer.
  std::optional<Nanos> NextDue() const;
  // The timer to run first at `now` (null when none is due), its next
  // deadline already moved past `now`.
  Timer* TakeDue(Nanos now);
  // Fires every timer due at `now`, each at most once. A tick may stop,
  // restart or (through a nested event-loop turn) run other timers.
  void RunDue(Nanos now);

 private:
  struct Slot {
    Nanos origin, interval, due;
    std::uint64_t order;
  };
  std::map<Timer*, Slot> slots_;
  std::uint64_t next_order_ = 0;
};

}  // namespace pulsator
