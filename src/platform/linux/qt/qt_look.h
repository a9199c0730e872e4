// The window's look on this desktop: the design's fixed colours, or, when
// the desktop asks for high contrast, the high-contrast themes' palette
// (black on white, or white on black for the inverse theme) in every control.
#pragma once

#include <string>

class QApplication;

namespace pulsator::qt {

enum class Contrast { Design, High, HighInverse };

// The contrast a desktop asks for by its theme names: $GTK_THEME (a name,
// optionally ":dark") and the XSETTINGS theme name ("HighContrast",
// "HighContrastInverse", "Adwaita-HighContrast"...). $GTK_THEME wins.
Contrast ContrastOfThemes(const std::string& gtk_theme, const std::string& xsettings_theme);

// Style and palette for the whole application; with high contrast the
// window's controls draw in the palette's colours (see qt_convert.h).
void ApplyLook(QApplication& app, Contrast contrast);

}  // namespace pulsator::qt
