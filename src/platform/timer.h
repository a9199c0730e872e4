// A periodic timer the program arms through the platform's timer service.
// It is no control: nothing of it is on screen, and a window never sees it.
// Ticks arrive on the one UI thread as `Fire()`.
#pragma once

#include <functional>
#include <string>

namespace pulsator {

class Timer;

// Drives the timers; implemented by the platform.
class TimerService {
 public:
  virtual ~TimerService() = default;
  // (Re)starts the countdown: ticks fall due at arm time + k * interval.
  virtual void Arm(Timer& timer, int interval_ms) = 0;
  virtual void Disarm(Timer& timer) = 0;
};

class Timer {
 public:
  // The name only tells timers apart when they are traced or tested.
  explicit Timer(std::string name) : name_(std::move(name)) {}
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  const std::string& Name() const { return name_; }
  void SetService(TimerService* service) { service_ = service; }
  int Interval() const { return interval_; }
  // Setting the interval of a running timer restarts its countdown; a
  // negative one is refused.
  void SetInterval(int interval_ms);
  // Ticks while enabled with an interval above zero. A new timer is
  // enabled and waits only for its interval.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Called by the timer service when a tick falls due.
  void Fire() { if (enabled_ && OnTimer) OnTimer(); }

  std::function<void()> OnTimer;

 private:
  void Rearm();
  std::string name_;
  TimerService* service_ = nullptr;
  int interval_ = 0;
  bool enabled_ = true;
};

}  // namespace pulsator
