#include "platform/timer.h"

namespace pulsator {

Timer::~Timer() {
  if (service_) service_->Disarm(*this);
}

void Timer::SetInterval(int interval_ms) {
  if (interval_ms < 0) return;
  interval_ = interval_ms;
  Rearm();
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Rearm();
}

void Timer::Rearm() {
  if (!service_) return;
  if (enabled_ && interval_ > 0)
    service_->Arm(*this, interval_);
  else
    service_->Disarm(*this);
}

}  // namespace pulsator
