// The toolkit's own X connection asks the keyboard extension for every change
// of the keyboard's state, the pointer's buttons included, which the keyboard
// extension counts as state. Every click sent would then wake the toolkit's
// event thread and, through it, the loop's thread once more, doubling the
// program's wake-ups while a channel runs. The toolkit reads only modifiers
// and layout group from these events, so the buttons are left out.
#pragma once

namespace pulsator::x11 {

// Leaves the pointer's buttons out of the keyboard-state events of the xcb
// connection `connection` (an xcb_connection_t); every other part of the
// state is still reported. False where the server has no keyboard extension.
bool LeaveButtonsOutOfKeyboardState(void* connection);

}  // namespace pulsator::x11
