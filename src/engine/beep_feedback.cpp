#include "engine/beep_feedback.h"

#include "platform/event_loop_reentry.h"

namespace pulsator {

namespace {

constexpr int kStepMs = 250;

}  // namespace

BeepFeedback::BeepFeedback(Desktop& desktop, EventLoop& loop, TimerService& timers,
                           CheckBox& sound_box, Channel& left, Channel& right)
    : desktop_(desktop), loop_(loop), sound_box_(sound_box), left_(left), right_(right) {
  timer_.SetEnabled(false);
  timer_.SetInterval(kStepMs);
  timer_.OnTimer = [this] { Tick(); };
  timer_.SetService(&timers);
}

void BeepFeedback::Tick() {
  // Count 12 at a start: beeps at 11..8, blinks down to 6, then off.
  if (count_ <= 6) {
    timer_.SetEnabled(false);
    return;
  }
  --count_;
  if (count_ > 7 && sound_box_.Value() == 1) {
    desktop_.Beep();
    ReenterEventLoop(loop_);
  }
  if (left_.Running()) left_.BlinkIndicator();
  if (right_.Running()) right_.BlinkIndicator();
}

}  // namespace pulsator
