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

// A rectangle in twips in the form's client area.
struct Area {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  bool Holds(const Area& other) const {
    return left <= other.left && top <= other.top && right >= other.right && bottom >= other.bottom;
  }
  Area Meet(const Area& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
  }
};

// A control's rectangle in the form's client area.
Area OnForm(const Form& form, const Control& control) {
  int left = 0, top = 0;
  for (const Control* c = &control; c && c != &form; c = c->Container()) {
    left += c->Left();
    top += c->Top();
  }
  return {left, top, left + control.Width(), top + control.Height()};
}

// The part of `control` that its containers and the window leave visible.
Area VisibleArea(const Form& form, const Control& control) {
  Area area = OnForm(form, control);
  for (const Control* c = control.Container(); c && c != &form; c = c->Container())
    area = area.Meet(OnForm(form, *c));
  return area.Meet({0, 0, form.Width(), form.Height()});
}

// Whether what lies beneath `control` is hidden by it: everything but a
// label with a transparent background.
bool Opaque(const Control& control) {
  return !(IsWindowless(control.Kind()) && control.TransparentBackground());
}

}  // namespace

double ContrastRatio(Color a, Color b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool GreyedOnScreen(const Control& control, const std::vector<Color>& signal_colors) {
  if (!control.Enabled()) return true;
  if (control.UsableOnScreen()) return false;
  Color text = control.ForeColor();
  return std::find(signal_colors.begin(), signal_colors.end(), text) == signal_colors.end();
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

bool SeenOnScreen(const Form& form, const Control& control) {
  if (&control == &form) return true;
  if (!control.ShownOnScreen()) return false;
  Area seen = VisibleArea(form, control);
  if (seen.Empty()) return false;
  // Covered by a sibling above it, or above one of its containers.
  for (const Control* c = &control; c && c != &form; c = c->Container()) {
    for (const Control* above : StackedTopToBottom(form, *c->Container())) {
      if (above == c) break;
      if (above->Visible() && Opaque(*above) && VisibleArea(form, *above).Holds(seen)) return false;
    }
  }
  return true;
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
