#include "platform/win32/input/win32_pointer_input.h"

#include "platform/win32/windows_api.h"

namespace pulsator::win32 {
namespace {

INPUT ButtonInput(MouseButton button, bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // No move: the press or release acts at the cursor. The flags name the
  // physical button: with the buttons swapped for the left hand the system
  // makes the other button's messages of it, as of the user's own press,
  // while games reading raw input see the button the channel names.
  switch (button) {
    case MouseButton::Left:
      input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
      break;
    case MouseButton::Right:
      input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
      break;
    case MouseButton::Middle:
      input.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
      break;
  }
  return input;
}

}  // namespace

void Win32PointerInput::SendButton(MouseButton button, bool down) {
  INPUT input = ButtonInput(button, down);
  SendInput(1, &input, sizeof(input));
}

void Win32PointerInput::SendClick(MouseButton button, bool repress) {
  // One call: the two events enter the input stream together, in order.
  INPUT inputs[2] = {ButtonInput(button, !repress), ButtonInput(button, repress)};
  SendInput(2, inputs, sizeof(INPUT));
}

}  // namespace pulsator::win32
