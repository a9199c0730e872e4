// The control model's values as Qt sees them.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QString>
#include <Qt>

#include "platform/controls.h"

namespace pulsator::qt {

// 0x00BBGGRR, or a system colour (top bit set) taken from the palette.
QColor ToQColor(Color color);
// On screen, a control's colours are the design's; with system colours on
// (high contrast), backgrounds take the palette's `role` and texts the
// palette's text colour, except a text colour that carries meaning (running
// green, stopped red, grey) and still reads at 3:1 on the background.
void UseSystemColors(bool on);
QColor BackgroundColor(Color color, QPalette::ColorRole role = QPalette::Window);
QColor TextColor(Color color, const QColor& background, QPalette::ColorRole role = QPalette::WindowText);
// The WCAG contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);
// Point sizes at 96 dots per inch; Arial and MS Sans Serif by a metric match.
QFont ToQFont(const Font& font);
QString ToQString(const std::string& text);
std::string ToStdString(const QString& text);
QImage ToQImage(const Image& image);
// The 1 Shift / 2 Ctrl / 4 Alt mask of a key or mouse event.
int ShiftMask(Qt::KeyboardModifiers modifiers);

constexpr int kTwipsPerPixel = 15;
inline int Pixels(int twips) { return twips / kTwipsPerPixel; }

}  // namespace pulsator::qt
