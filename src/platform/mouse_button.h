// A mouse button, as the tool clicks it and as the user presses it on a control.
#pragma once

namespace pulsator {

enum class MouseButton { Left, Right, Middle };

}  // namespace pulsator
