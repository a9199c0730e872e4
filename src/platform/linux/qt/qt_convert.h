// The control model's values as Qt sees them.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QString>
#include <Qt>

#include <vector>

#include "platform/controls.h"
#include "platform/render_rules.h"

namespace pulsator::qt {

// 0x00BBGGRR, or a system colour (top bit set) taken from the palette.
QColor ToQColor(Color color);
// On screen, a control's colours follow the renderers' rules
// (platform/render_rules.h); with system colours on (high contrast) the
// desktop's colours are the palette's. `signal_colors`: the form's colours
// that tell a state.
void UseSystemColors(bool on);
void SetSignalColors(std::vector<Color> signal_colors);
// Whether a painted control (label, frame) is drawn as unusable, by the
// form's signal colours (render::GreyedOnScreen).
bool Greyed(const Control& control);
// `greyed`: drawn as unusable, in the palette's disabled window text.
render::ScreenColors ColorsOf(const Control& control, bool greyed = false);
// Point sizes at 96 dots per inch; Arial and MS Sans Serif by a metric match.
QFont ToQFont(const Font& font);
QString ToQString(const std::string& text);
std::string ToStdString(const QString& text);
QImage ToQImage(const Image& image);
// The 1 Shift / 2 Ctrl / 4 Alt mask of a key or mouse event.
int ShiftMask(Qt::KeyboardModifiers modifiers);

constexpr int kTwipsPerPixel = 15;
// Qt scales a window for the screen itself: it is laid out in pixels at 96 dpi.
constexpr int kDesignDpi = 96;

}  // namespace pulsator::qt
