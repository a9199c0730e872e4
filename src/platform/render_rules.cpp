#include "platform/render_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace pulsator::render {
namespace {

double Luminance(Color color) {
  auto channel = [](unsigned value) {
    double v = value / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(color & 0xFF) + 0.7152 * channel((color >> 8) & 0xFF) +
         0.0722 * channel((color >> 16) & 0xFF);
}

bool IsField(ControlKind kind) { return kind == ControlKind::TextBox || kind == ControlKind::ComboBox; }

// a * b / c rounded half away from zero, as the screen's own scaling does.
int MulDivRounded(int a, int b, int c) {
  std::int64_t product = static_cast<std::int64_t>(a) * b;
  std::int64_t half = c / 2;
  std::int64_t q = (std::llabs(product) + half) / c;
  return static_cast<int>(product < 0 ? -q : q);
}

}  // namespace

double ContrastRatio(Color a, Color b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ScreenColors ColorsOnScreen(const Control& control, bool greyed, const Look& look) {
  auto plain = [&](Color color) { return IsSystemColor(color) ? look.resolve(color) : color; };
  bool field = IsField(control.Kind());
  ScreenColors out;
  out.back = plain(look.high_contrast ? (field ? kSystemWindow : kSystemButtonFace) : control.BackColor());
  if (greyed) {
    out.text = plain(kSystemGrayText);
  } else if (!look.high_contrast) {
    out.text = plain(control.ForeColor());
  } else {
    Color design = control.ForeColor();
    bool signal = std::find(look.signal_colors.begin(), look.signal_colors.end(), design) !=
                  look.signal_colors.end();
    out.text = signal && !IsSystemColor(design) && ContrastRatio(design, out.back) >= 3.0
                   ? design
                   : plain(field ? kSystemWindowText : kSystemButtonText);
  }
  return out;
}

std::vector<Control*> StackedTopToBottom(const Form& form, const Control& container) {
  std::vector<Control*> windowed, windowless;
  for (const auto& c : form.Controls()) {
    if (c->Container() != &container) continue;
    (IsWindowless(c->Kind()) ? windowless : windowed).push_back(c.get());
  }
  windowed.insert(windowed.end(), windowless.begin(), windowless.end());
  return windowed;
}

ListSync SyncRows(std::size_t shown_rows, std::size_t model_rows) {
  if (model_rows < shown_rows || model_rows == 0) return {true, 0, model_rows};
  return {false, shown_rows, model_rows};
}

int TwipsToPixels(int twips, int dpi) { return MulDivRounded(twips, dpi, 1440); }
int PixelsToTwips(int pixels, int dpi) { return MulDivRounded(pixels, 1440, dpi); }
int ScaledPixels(int pixels, int dpi) { return MulDivRounded(pixels, dpi, 96); }

PixelRect PlaceOnScreen(const Control& control, int dpi) {
  return {TwipsToPixels(control.Left(), dpi), TwipsToPixels(control.Top(), dpi),
          TwipsToPixels(control.Left() + control.Width(), dpi),
          TwipsToPixels(control.Top() + control.Height(), dpi)};
}

}  // namespace pulsator::render
