// The main window's design as data: every control under its role name, with
// its kind, container, caption, position and size (twips), font, colours,
// visibility and tab order.
#pragma once

#include <memory>

#include "platform/controls.h"

namespace pulsator {

// Client area of the main window, in twips.
constexpr int kMainClientWidth = 8505, kMainClientHeight = 5190;

// The main window with all its controls as designed (pictures included).
std::unique_ptr<Form> BuildMainWindow();

}  // namespace pulsator
