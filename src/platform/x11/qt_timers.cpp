#include "platform/x11/qt_timers.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <ctime>
#include <tuple>
#include <vector>

namespace pulsator::qt {
namespace {

timespec Nanoseconds(std::int64_t ns) {
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

std::int64_t MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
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
    QObject::connect(slot.notifier.get(), &QSocketNotifier::activated, [this] { RunDue(); });
  }
  slot.origin = MonotonicNow();
  slot.period = std::int64_t{interval_ms > 0 ? interval_ms : 1} * 1000000;
  slot.generation = ++generations_;
  slot.fired = 0;
  itimerspec spec{};
  spec.it_value = Nanoseconds(slot.origin + slot.period);
  spec.it_interval = Nanoseconds(slot.period);
  // Setting the time also clears expirations not yet read.
  timerfd_settime(slot.fd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void PreciseTimers::Disarm(Timer& timer) {
  auto it = slots_.find(&timer);
  if (it == slots_.end() || it->second.fd < 0) return;
  it->second.period = 0;
  itimerspec off{};
  timerfd_settime(it->second.fd, 0, &off, nullptr);
}

void PreciseTimers::RunDue() {
  std::int64_t now = MonotonicNow();
  // (deadline, generation, timer) of each timer with unread expirations.
  std::vector<std::tuple<std::int64_t, std::uint64_t, Timer*>> due;
  for (auto& [timer, slot] : slots_) {
    std::uint64_t expirations = 0;
    if (slot.fd < 0 || slot.period == 0) continue;
    if (read(slot.fd, &expirations, sizeof expirations) != sizeof expirations) continue;
    std::int64_t last = slot.origin + (now - slot.origin) / slot.period * slot.period;
    due.emplace_back(last, slot.generation, timer);
  }
  std::sort(due.begin(), due.end());
  for (auto& [deadline, generation, timer] : due) {
    // An earlier tick may have stopped or restarted this timer, or run it
    // already in a nested pass of the message loop.
    auto it = slots_.find(timer);
    if (it == slots_.end() || it->second.period == 0 || it->second.generation != generation ||
        it->second.fired >= deadline)
      continue;
    it->second.fired = deadline;
    timer->Fire();  // once, however many deadlines passed
  }
}

}  // namespace pulsator::qt
