// The colours a form is drawn in. Normally the design's own. When the
// desktop asks for high contrast, the desktop's colours replace every fixed
// one, in the pairs the desktop keeps readable: button text on button face
// for the window, its frames, labels and buttons; window text on the window
// colour for text and list boxes; grey text for what is disabled. A design
// that mixes fixed and system colours (white bands, system text) would
// otherwise draw some captions white on white or black on black.
#pragma once

#include "platform/win32/windows_api.h"

#include <optional>

#include "platform/controls.h"

namespace pulsator::win32 {

// The desktop asks for high contrast (SPI_GETHIGHCONTRAST).
bool DesktopHighContrast();
// Tests answer for the desktop (Wine has no high-contrast mode); nothing
// gives the question back to the desktop.
void SetHighContrastForTesting(std::optional<bool> on);

struct ColorPair {
  COLORREF text;
  COLORREF back;
};

// A control's text and background colours on screen.
ColorPair ScreenColors(const Control& control, bool high_contrast);

}  // namespace pulsator::win32
