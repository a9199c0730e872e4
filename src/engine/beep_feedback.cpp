#include "engine/beep_feedback.h"

namespace pulsator {

BeepFeedback::BeepFeedback(Desktop& desktop, EventLoop& loop, Timer& timer, CheckBox& sound_box,
                           Channel& left, Channel& right)
    : desktop_(desktop),
      loop_(loop), timer_(timer), sound_box_(sound_box), left_(left), right_(right) {}

void BeepFeedback::Tick() {
  // Count 12 at a start: beeps at 11..8, blinks down to 6, then off.
  if (count_ <= 6) {
    timer_.SetEnabled(false);
    return;
  }
  --count_;
  if (count_ > 7 && sound_box_.Value() == 1) {
    desktop_.Beep();
    loop_.ProcessPendingEvents();
  }
  if (left_.Running()) left_.BlinkIndicator();
  if (right_.Running()) right_.BlinkIndicator();
}

}  // namespace pulsator
