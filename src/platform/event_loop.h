// The event loop of the UI thread, as far as the program drives it itself.
// Its timers are the TimerService (timer.h).
#pragma once

namespace pulsator {

class EventLoop {
 public:
  // Handles the events already waiting (timer ticks, hot keys, input) once.
  // Code above the platform calls it only through ReenterEventLoop
  // (event_loop_reentry.h).
  virtual void ProcessPendingEvents() = 0;
  // While raised, the event loop's thread runs ahead of ordinary programs
  // where the system allows it, so that its ticks keep time on a busy machine
  // (a game using every core). Where the system refuses, nothing changes.
  // Lowering always returns the thread to normal.
  virtual void SetTickPriority(bool raised) = 0;

 protected:
  ~EventLoop() = default;
};

}  // namespace pulsator
