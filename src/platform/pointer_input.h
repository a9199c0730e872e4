// Clicks where the pointer is: the role the auto-fire engine uses.
#pragma once

#include "platform/platform.h"

namespace pulsator {

class PointerInput {
 public:
  virtual ~PointerInput() = default;
  // Presses or releases a mouse button where the pointer is; the pointer
  // does not move.
  virtual void SendButton(MouseButton button, bool down) = 0;
  // One tick's two events of the button at once, in order: a press and a
  // release, or (`repress`) a release and a new press of a button that
  // stays down.
  virtual void SendClick(MouseButton button, bool repress) = 0;
  // False when the window in front belongs to a program our clicks cannot
  // reach. Cheap enough to ask at every tick.
  virtual bool InputReachesForeground() = 0;
};

}  // namespace pulsator
