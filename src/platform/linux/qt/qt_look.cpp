#include "platform/linux/qt/qt_look.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/linux/qt/qt_convert.h"

namespace pulsator::qt {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<Contrast> ContrastOfTheme(const std::string& theme) {
  std::string name = Lower(theme);
  if (name.empty()) return std::nullopt;
  if (name.find("highcontrast") == std::string::npos) return Contrast::Design;
  bool dark = name.find("inverse") != std::string::npos || name.find("dark") != std::string::npos;
  return dark ? Contrast::HighInverse : Contrast::High;
}

QPalette PlainPalette(bool dark) {
  QColor fore = dark ? Qt::white : Qt::black, back = dark ? Qt::black : Qt::white;
  // Window text, window, light, dark, mid, text, base: every edge in the text colour.
  QPalette p(fore, back, fore, fore, fore, fore, back);
  p.setColor(QPalette::Shadow, fore);
  p.setColor(QPalette::Midlight, back);
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::AlternateBase})
    p.setColor(role, back);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    p.setColor(role, fore);
  p.setColor(QPalette::Highlight, fore);
  p.setColor(QPalette::HighlightedText, back);
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
  return p;
}

}  // namespace

Contrast ContrastOfThemes(const std::string& gtk_theme, const std::string& xsettings_theme) {
  if (std::optional<Contrast> c = ContrastOfTheme(gtk_theme)) return *c;
  return ContrastOfTheme(xsettings_theme).value_or(Contrast::Design);
}

void ApplyLook(QApplication& app, Contrast contrast) {
  QPalette palette = app.palette();
  if (contrast == Contrast::Design) {
    app.setStyle(QStyleFactory::create("Fusion"));
    palette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::Button, QColor(0xF0, 0xF0, 0xF0));
    app.setPalette(palette);
    return;
  }
  // The high-contrast themes' own colours: black on white, or white on black.
  palette = PlainPalette(contrast == Contrast::HighInverse);
  // Fusion draws the edges of check boxes and fields a shade darker than
  // the window, which on black is black; the Windows style draws them in
  // the palette's own edge colours.
  app.setStyle(QStyleFactory::create("Windows"));
  app.setPalette(palette);
  UseSystemColors(true);
}

}  // namespace pulsator::qt
