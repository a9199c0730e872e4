// The feedback after a start, for a user who looks at a game and not at the
// tool: every 250 ms up to four beeps ("Play sound") and six blink steps of
// each running channel's indicator picture, then its timer switches itself off.
#pragma once

#include <cstdint>

#include "core/channel.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "platform/timer.h"

namespace pulsator {

class BeepFeedback {
 public:
  BeepFeedback(Desktop& desktop, EventLoop& loop, TimerService& timers, CheckBox& sound_box,
               Channel& left, Channel& right);
  BeepFeedback(const BeepFeedback&) = delete;
  BeepFeedback& operator=(const BeepFeedback&) = delete;

  // Every start or stop rewinds the count: a sequence still running begins again.
  void Rewind() { count_ = 12; }
  void Start() { timer_.SetEnabled(true); }
  // Drops what is left of the sequence.
  void Cancel() { timer_.SetEnabled(false); }
  // One tick of the feedback timer.
  void Tick();
  std::int16_t Count() const { return count_; }
  const Timer& Ticks() const { return timer_; }

 private:
  Desktop& desktop_;
  EventLoop& loop_;
  Timer timer_{"start feedback"};
  CheckBox& sound_box_;
  Channel& left_;
  Channel& right_;
  std::int16_t count_ = 0;
};

}  // namespace pulsator
