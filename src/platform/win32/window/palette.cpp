#include "platform/win32/window/palette.h"

#include "platform/render_rules.h"
#include "platform/win32/window/gdi.h"

namespace pulsator::win32 {
namespace {

std::optional<bool> g_high_contrast_for_testing;

}  // namespace

bool DesktopHighContrast() {
  if (g_high_contrast_for_testing) return *g_high_contrast_for_testing;
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof(contrast);
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

void SetHighContrastForTesting(std::optional<bool> on) { g_high_contrast_for_testing = on; }

ColorPair ScreenColors(const Control& control, bool high_contrast,
                       const std::vector<Color>& signal_colors) {
  render::Look look;
  look.high_contrast = high_contrast;
  look.signal_colors = signal_colors;
  look.resolve = [](Color system) { return static_cast<Color>(ToColorRef(system)); };
  bool greyed = render::GreyedOnScreen(control, signal_colors);
  render::ScreenColors colors = render::ColorsOnScreen(control, greyed, look);
  return {ToColorRef(colors.text), ToColorRef(colors.back)};
}

}  // namespace pulsator::win32
