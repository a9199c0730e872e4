// The window's images, drawn in code: a grey computer mouse seen from above,
// one button coloured (red when its channel is on, dark when off), and the icon.
#pragma once

#include "platform/controls.h"

namespace pulsator {

enum class MouseSide { Left, Right };
enum class ButtonLook { Red, Dark };

// Left pictures are 155 x 117 pixels, right ones 154 x 117. Each call makes a
// new image object, so two calls give two distinct pictures. Every picture
// can be drawn again at any size (Image::redraw).
Picture MousePicture(MouseSide side, ButtonLook look);
// size x size (32 x 32 in the window), both buttons red.
Picture AppIcon(int size = 32);

}  // namespace pulsator
