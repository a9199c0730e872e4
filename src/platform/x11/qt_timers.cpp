#include "platform/x11/qt_timers.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>
#include <ctime>

namespace pulsator::qt {
namespace {

timespec Nanoseconds(std::int64_t ns) {
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

PreciseTimers::PreciseTimers() = default;

PreciseTimers::~PreciseTimers() {
  for (auto& [timer, slot] : slots_) {
    slot.notifier.reset();
    if (slot.fd >= 0) close(slot.fd);
  }
}

void PreciseTimers::Arm(Timer& timer, int interval_ms) {
  Slot& slot = slots_[&timer];
  if (slot.fd < 0) {
    slot.fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (slot.fd < 0) return;
    slot.notifier = std::make_unique<QSocketNotifier>(slot.fd, QSocketNotifier::Read);
    QObject::connect(slot.notifier.get(), &QSocketNotifier::activated,
                     [this, &timer] { OnExpired(timer); });
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::int64_t period = std::int64_t{interval_ms > 0 ? interval_ms : 1} * 1000000;
  std::int64_t first = std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec + period;
  itimerspec spec{};
  spec.it_value = Nanoseconds(first);
  spec.it_interval = Nanoseconds(period);
  // Setting the time also clears expirations not yet read.
  timerfd_settime(slot.fd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void PreciseTimers::Disarm(Timer& timer) {
  auto it = slots_.find(&timer);
  if (it == slots_.end() || it->second.fd < 0) return;
  itimerspec off{};
  timerfd_settime(it->second.fd, 0, &off, nullptr);
}

void PreciseTimers::OnExpired(Timer& timer) {
  auto it = slots_.find(&timer);
  if (it == slots_.end()) return;
  std::uint64_t expirations = 0;
  // Nothing to read: disarmed or re-armed since the descriptor showed ready.
  if (read(it->second.fd, &expirations, sizeof expirations) != sizeof expirations) return;
  timer.Fire();  // once, however many deadlines passed
}

}  // namespace pulsator::qt
