#include "platform/win32/window/palette.h"

#include "platform/win32/window/gdi.h"

namespace pulsator::win32 {
namespace {

std::optional<bool> g_high_contrast_for_testing;

bool IsInputField(ControlKind kind) {
  return kind == ControlKind::TextBox || kind == ControlKind::ComboBox;
}

}  // namespace

bool DesktopHighContrast() {
  if (g_high_contrast_for_testing) return *g_high_contrast_for_testing;
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof(contrast);
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

void SetHighContrastForTesting(std::optional<bool> on) { g_high_contrast_for_testing = on; }

ColorPair ScreenColors(const Control& control, bool high_contrast) {
  bool usable = control.UsableOnScreen();
  if (!high_contrast)
    return {usable ? ToColorRef(control.ForeColor()) : GetSysColor(COLOR_GRAYTEXT),
            ToColorRef(control.BackColor())};
  bool field = IsInputField(control.Kind());
  COLORREF text = GetSysColor(!usable ? COLOR_GRAYTEXT : field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT);
  return {text, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE)};
}

}  // namespace pulsator::win32
