#include "platform/x11/qt_timers.h"

#include <sys/prctl.h>

#include <QMetaObject>
#include <QObject>

namespace pulsator::qt {

PreciseTimers::PreciseTimers() : ui_(std::make_unique<QObject>()) {
  clock_ = std::thread([this] { ClockLoop(); });
}

PreciseTimers::~PreciseTimers() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  clock_.join();
}

void PreciseTimers::Arm(Timer& timer, int interval_ms) {
  {
    std::lock_guard lock(mutex_);
    Slot& slot = slots_[&timer];
    slot.origin = Clock::now();
    slot.interval = std::chrono::milliseconds(interval_ms);
    slot.next = 1;
    slot.pending = false;
    slot.generation = ++generations_;
  }
  wake_.notify_all();
}

void PreciseTimers::Disarm(Timer& timer) {
  {
    std::lock_guard lock(mutex_);
    slots_.erase(&timer);
  }
  wake_.notify_all();
}

void PreciseTimers::ClockLoop() {
  // The kernel may otherwise round our wake-ups up by 50 us.
  prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
  std::unique_lock lock(mutex_);
  while (!quit_) {
    Timer* timer = nullptr;
    Clock::time_point due = Clock::time_point::max();
    for (auto& [t, slot] : slots_) {
      if (slot.pending) continue;
      auto at = slot.origin + slot.next * slot.interval;
      if (at < due) {
        due = at;
        timer = t;
      }
    }
    if (!timer) {
      wake_.wait(lock);
      continue;
    }
    if (Clock::now() < due) {
      wake_.wait_until(lock, due);
      continue;  // the slots may have changed meanwhile
    }
    Slot& slot = slots_[timer];
    slot.pending = true;
    std::uint64_t generation = slot.generation;
    QMetaObject::invokeMethod(
        ui_.get(), [this, timer, generation] { Deliver(timer, generation); },
        Qt::QueuedConnection);
  }
}

void PreciseTimers::Deliver(Timer* timer, std::uint64_t generation) {
  {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(timer);
    // Disarmed or armed anew since this tick fell due: it no longer counts.
    if (it == slots_.end() || it->second.generation != generation) return;
    Slot& slot = it->second;
    slot.pending = false;
    // The deadlines that passed while the UI thread was busy are dropped.
    slot.next = (Clock::now() - slot.origin) / slot.interval + 1;
  }
  wake_.notify_all();
  timer->Fire();
}

}  // namespace pulsator::qt
