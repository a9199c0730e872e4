// The colours a form is drawn in, by the renderers' rule
// (platform/render_rules.h), with the desktop's colours from the system.
#pragma once

#include "platform/win32/windows_api.h"

#include <optional>
#include <vector>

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

// A control's text and background colours on screen; `signal_colors`: the
// form's colours that tell a state.
ColorPair ScreenColors(const Control& control, bool high_contrast,
                       const std::vector<Color>& signal_colors);

}  // namespace pulsator::win32
