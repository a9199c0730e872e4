#include "platform/linux/qt/qt_timers.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <system_error>

namespace pulsator::qt {
namespace {

using Nanos = DeadlineScheduler::Nanos;
constexpr Nanos kNanosPerSecond = 1'000'000'000;

timespec ToTimespec(Nanos ns) {
  return timespec{static_cast<time_t>(ns / kNanosPerSecond), static_cast<long>(ns % kNanosPerSecond)};
}

Nanos MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return Nanos{now.tv_sec} * kNanosPerSecond + now.tv_nsec;
}

}  // namespace

LoopTimers::LoopTimers() {
  fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { RunDue(); });
}

LoopTimers::~LoopTimers() {
  notifier_.reset();
  close(fd_);
}

void LoopTimers::Arm(Timer& timer, int interval_ms) {
  scheduler_.Arm(timer, MonotonicNow(), Nanos{interval_ms} * 1'000'000);
  SetWakeUp();
}

void LoopTimers::Disarm(Timer& timer) {
  scheduler_.Disarm(timer);
  SetWakeUp();
}

void LoopTimers::RunDue() {
  // Only clears the descriptor's readiness: the scheduler, not the count of
  // expirations, says which timers are due.
  std::uint64_t expirations = 0;
  [[maybe_unused]] ssize_t got = read(fd_, &expirations, sizeof expirations);
  scheduler_.RunDue(MonotonicNow());
  SetWakeUp();
}

void LoopTimers::SetWakeUp() {
  std::optional<Nanos> next = scheduler_.NextDue();
  // Unchanged: the kernel timer is still set (or has fired, and its
  // descriptor is readable until RunDue reads it).
  if (next == wake_at_) return;
  itimerspec deadline{};  // all zero: off
  if (next) deadline.it_value = ToTimespec(*next);
  // A deadline already past expires at once. Setting also drops an
  // expiration not yet read.
  timerfd_settime(fd_, TFD_TIMER_ABSTIME, &deadline, nullptr);
  wake_at_ = next;
}

}  // namespace pulsator::qt
