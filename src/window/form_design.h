// The design of both windows as data: every control with its kind, container,
// caption, position and size (twips), font, colours, visibility and tab order.
#pragma once

#include <memory>

#include "platform/controls.h"

namespace pulsator {

// Client area of the main window and of the hot-key window, in twips.
constexpr int kMainClientWidth = 8505, kMainClientHeight = 5190;
constexpr int kHotkeyClientWidth = 4890, kHotkeyClientHeight = 510;

// The main window with all its controls as designed (pictures included).
std::unique_ptr<Form> BuildMainWindow();
// The hidden hot-key window with its one label.
std::unique_ptr<Form> BuildHotkeyWindow();

}  // namespace pulsator
