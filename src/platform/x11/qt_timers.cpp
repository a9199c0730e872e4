#include "platform/x11/qt_timers.h"

#include <QTimer>

namespace pulsator::qt {

PreciseTimers::PreciseTimers() = default;

// The timers belong to the windows, which go before the platform does.
PreciseTimers::~PreciseTimers() = default;

void PreciseTimers::Arm(Timer& timer, int interval_ms) {
  Slot& slot = slots_[&timer];
  if (!slot.qtimer) {
    slot.qtimer = std::make_unique<QTimer>();
    slot.qtimer->setSingleShot(true);
    slot.qtimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(slot.qtimer.get(), &QTimer::timeout, [this, &timer] { OnTimeout(timer); });
  }
  slot.origin = Clock::now();
  slot.interval = std::chrono::milliseconds(interval_ms);
  slot.next = 1;
  slot.armed = true;
  Schedule(slot);
}

void PreciseTimers::Disarm(Timer& timer) {
  auto it = slots_.find(&timer);
  if (it == slots_.end()) return;
  it->second.armed = false;
  it->second.qtimer->stop();
}

void PreciseTimers::Schedule(Slot& slot) {
  auto due = slot.origin + slot.next * slot.interval;
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
  slot.qtimer->start(std::max(wait, std::chrono::milliseconds(0)));
}

void PreciseTimers::OnTimeout(Timer& timer) {
  auto it = slots_.find(&timer);
  if (it == slots_.end() || !it->second.armed) return;
  Slot& slot = it->second;
  auto now = Clock::now();
  if (now < slot.origin + slot.next * slot.interval) {  // woke early: wait on
    Schedule(slot);
    return;
  }
  slot.next = (now - slot.origin) / slot.interval + 1;
  // Re-armed before the tick runs: the handler may disarm or re-arm it.
  Schedule(slot);
  timer.Fire();
}

}  // namespace pulsator::qt
