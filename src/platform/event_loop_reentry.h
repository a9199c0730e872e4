// The one way a handler lets the event loop run from inside itself: the
// events already waiting (timer ticks, hot keys, the user's input, repaints)
// are handled now, nested in the handler, once. Whatever they change (a
// channel started or stopped, a control's value) has changed when the call
// returns, so the caller reads its state afresh afterwards.
//
// Only a few handlers do this, each for a reason of its own: a start or stop
// lets waiting ticks and presses run before the title is built, a feedback
// beep lets the loop breathe between beeps, and a start minimized lets the
// window appear before it is minimized. Everything else returns to the loop.
#pragma once

#include "platform/event_loop.h"

namespace pulsator {

inline void ReenterEventLoop(EventLoop& loop) { loop.ProcessPendingEvents(); }

}  // namespace pulsator
