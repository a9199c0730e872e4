#include "platform/linux/qt/qt_convert.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <utility>

namespace pulsator::qt {

QColor ToQColor(Color color) {
  if (color & 0x80000000u) {
    const QPalette& p = QApplication::palette();
    switch (color & 0xFFu) {
      case 0x05: return p.color(QPalette::Base);        // window background
      case 0x08: return p.color(QPalette::Text);        // window text
      case 0x0F: return p.color(QPalette::Button);      // button face
      case 0x10: return p.color(QPalette::Dark);        // button shadow
      case 0x11: return p.color(QPalette::Disabled, QPalette::Text);  // grey text
      case 0x12: return p.color(QPalette::ButtonText);  // button text
      case 0x14: return p.color(QPalette::Light);       // button highlight
      default: return p.color(QPalette::Window);
    }
  }
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

namespace {

bool g_system_colors = false;
std::vector<Color> g_signal_colors;

Color ToColor(const QColor& c) {
  return static_cast<Color>(c.red()) | static_cast<Color>(c.green()) << 8 |
         static_cast<Color>(c.blue()) << 16;
}

}  // namespace

void UseSystemColors(bool on) { g_system_colors = on; }
void SetSignalColors(std::vector<Color> signal_colors) { g_signal_colors = std::move(signal_colors); }

bool Greyed(const Control& control) { return render::GreyedOnScreen(control, g_signal_colors); }

render::ScreenColors ColorsOf(const Control& control, bool greyed) {
  render::Look look;
  look.high_contrast = g_system_colors;
  look.signal_colors = g_signal_colors;
  look.resolve = [](Color system) {
    // Painted text greys as the window's disabled text.
    if (system == render::kSystemGrayText)
      return ToColor(QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    return ToColor(ToQColor(system));
  };
  return render::ColorsOnScreen(control, greyed, look);
}

QFont ToQFont(const Font& font) {
  QFont f;
  // Liberation Sans has Arial's metrics; MS Sans Serif is a bitmap sans of
  // about the same widths, so it takes the same face.
  f.setFamilies({"Liberation Sans", "Arial", "Helvetica", "DejaVu Sans"});
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(static_cast<int>(std::lround(font.size * 96.0 / 72.0)));
  f.setBold(font.bold);
  f.setItalic(font.italic);
  return f;
}

QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string ToStdString(const QString& text) { return text.toUtf8().toStdString(); }

QImage ToQImage(const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    return {};
  QImage view(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
              image.width * 4, QImage::Format_ARGB32);
  return view.copy();
}

int ShiftMask(Qt::KeyboardModifiers modifiers) {
  int mask = 0;
  if (modifiers & Qt::ShiftModifier) mask |= 1;
  if (modifiers & Qt::ControlModifier) mask |= 2;
  if (modifiers & Qt::AltModifier) mask |= 4;
  return mask;
}

}  // namespace pulsator::qt
