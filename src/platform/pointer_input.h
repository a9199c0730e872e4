// Pointer input: the mouse buttons the tool presses for the user, and whether
// they reach the window in front. The engine's only way to click.
#pragma once

#include "platform/mouse_button.h"

namespace pulsator {

class PointerInput {
 public:
  // Presses or releases a mouse button where the pointer is; the pointer
  // does not move.
  virtual void SendButton(MouseButton button, bool down) = 0;
  // One tick's two events of the button at once, in order: a press and a
  // release, or (`repress`) a release and a new press of a button that
  // stays down.
  virtual void SendClick(MouseButton button, bool repress) = 0;
  // False when the window in front belongs to a program that our clicks
  // cannot reach (on Windows: one running with higher rights, such as a game
  // started as administrator), which the system drops without a word.
  // Cheap enough to ask at every tick.
  virtual bool InputReachesForeground() = 0;

 protected:
  ~PointerInput() = default;
};

}  // namespace pulsator
