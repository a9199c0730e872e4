#include "platform/deadline_scheduler.h"

#include "platform/timer.h"

namespace pulsator {

void DeadlineScheduler::Arm(Timer& timer, Nanos now, Nanos interval) {
  if (interval < 1) interval = 1;
  slots_[&timer] = {now, interval, now + interval, next_order_++};
}

void DeadlineScheduler::Disarm(Timer& timer) { slots_.erase(&timer); }

std::optional<DeadlineScheduler::Nanos> DeadlineScheduler::NextDue() const {
  std::optional<Nanos> next;
  for (const auto& [timer, slot] : slots_)
    if (!next || slot.due < *next) next = slot.due;
  return next;
}

Timer* DeadlineScheduler::TakeDue(Nanos now) {
  Timer* best = nullptr;
  Slot* best_slot = nullptr;
  for (auto& [timer, slot] : slots_) {
    if (slot.due > now) continue;
    if (!best_slot || slot.due < best_slot->due ||
        (slot.due == best_slot->due && slot.order < best_slot->order)) {
      best = timer;
      best_slot = &slot;
    }
  }
  if (!best) return nullptr;
  // The next deadline on the grid after `now`: the missed ones are dropped.
  best_slot->due =
      best_slot->origin + ((now - best_slot->origin) / best_slot->interval + 1) * best_slot->interval;
  return best;
}

void DeadlineScheduler::RunDue(Nanos now) {
  while (Timer* timer = TakeDue(now)) timer->Fire();
}

}  // namespace pulsator
