#include "platform/win32/deadline_schedule.h"

namespace pulsator::win32 {

void DeadlineSchedule::Arm(Timer* timer, Micros now, Micros interval) {
  if (interval < 1) interval = 1;
  slots_[timer] = {now, interval, now + interval, next_order_++};
}

void DeadlineSchedule::Disarm(Timer* timer) { slots_.erase(timer); }

std::optional<DeadlineSchedule::Micros> DeadlineSchedule::NextDue() const {
  std::optional<Micros> next;
  for (const auto& [timer, slot] : slots_)
    if (!next || slot.due < *next) next = slot.due;
  return next;
}

Timer* DeadlineSchedule::TakeDue(Micros now) {
  Timer* best = nullptr;
  const Slot* best_slot = nullptr;
  for (const auto& [timer, slot] : slots_) {
    if (slot.due > now) continue;
    if (!best_slot || slot.due < best_slot->due ||
        (slot.due == best_slot->due && slot.order < best_slot->order)) {
      best = timer;
      best_slot = &slot;
    }
  }
  if (!best) return nullptr;
  Slot& slot = slots_[best];
  slot.due = slot.origin + ((now - slot.origin) / slot.interval + 1) * slot.interval;
  return best;
}

}  // namespace pulsator::win32
