// The main window stays readable in the desktop's colours: with the colour
// schemes of high contrast (and with the default colours), every caption on
// the screen differs from the background it is drawn on. The window is the
// real design on the real native window; its pixels are read back from the
// screen. Wine has no high-contrast mode, so the test answers the question
// for the desktop and sets the schemes' colours itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/window/form_window.h"
#include "platform/win32/window/gdi.h"
#include "platform/win32/window/palette.h"
#include "platform/win32/win32_platform.h"
#include "win32_test_support.h"
#include "window/main_window_design.h"

namespace pulsator::win32 {
namespace {

using testing::Screenshot;

struct Scheme {
  const char* name;
  bool high_contrast;
  std::map<int, COLORREF> colors;  // system colour index -> colour
};

const Scheme kSchemes[] = {
    {"default colours", false, {}},
    {"high contrast black",
     true,
     {{COLOR_WINDOW, RGB(0, 0, 0)}, {COLOR_WINDOWTEXT, RGB(255, 255, 255)},
      {COLOR_BTNFACE, RGB(0, 0, 0)}, {COLOR_BTNTEXT, RGB(255, 255, 255)},
      {COLOR_GRAYTEXT, RGB(63, 242, 63)}, {COLOR_HIGHLIGHT, RGB(26, 235, 255)},
      {COLOR_HIGHLIGHTTEXT, RGB(0, 0, 0)}, {COLOR_BTNSHADOW, RGB(128, 128, 128)},
      {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_3DDKSHADOW, RGB(255, 255, 255)},
      {COLOR_3DLIGHT, RGB(192, 192, 192)}, {COLOR_SCROLLBAR, RGB(0, 0, 0)}}},
    {"high contrast white",
     true,
     {{COLOR_WINDOW, RGB(255, 255, 255)}, {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
      {COLOR_BTNFACE, RGB(255, 255, 255)}, {COLOR_BTNTEXT, RGB(0, 0, 0)},
      {COLOR_GRAYTEXT, RGB(96, 0, 0)}, {COLOR_HIGHLIGHT, RGB(55, 0, 110)},
      {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, {COLOR_BTNSHADOW, RGB(128, 128, 128)},
      {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
      {COLOR_3DLIGHT, RGB(192, 192, 192)}, {COLOR_SCROLLBAR, RGB(255, 255, 255)}}},
};

void PrintTo(const Scheme& scheme, std::ostream* os) { *os << scheme.name; }

// Sets a scheme's system colours and puts the old ones back when it goes.
class SystemColors {
 public:
  explicit SystemColors(const std::map<int, COLORREF>& colors) {
    for (const auto& [index, color] : colors) {
      indices_.push_back(index);
      old_.push_back(GetSysColor(index));
      new_.push_back(color);
    }
    Apply(new_);
  }
  ~SystemColors() { Apply(old_); }

 private:
  void Apply(const std::vector<COLORREF>& colors) {
    if (!indices_.empty())
      SetSysColors(static_cast<int>(indices_.size()), indices_.data(), colors.data());
  }
  std::vector<int> indices_;
  std::vector<COLORREF> old_, new_;
};

int Difference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    most = std::max(most, d < 0 ? -d : d);
  }
  return most;
}

// A caption's area on the screen: its background is the colour most of it
// has, its text the pixels that stand out from that.
struct Reading {
  std::uint32_t background = 0;
  int text_pixels = 0;
};

Reading Read(const Screenshot& shot, RECT area) {
  std::map<std::uint32_t, int> counts;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) ++counts[shot.At(x, y)];
  Reading reading;
  int most = 0;
  for (const auto& [color, count] : counts)
    if (count > most) {
      most = count;
      reading.background = color;
    }
  constexpr int kReadable = 96;  // of 255, in some channel
  for (const auto& [color, count] : counts)
    if (Difference(color, reading.background) >= kReadable) reading.text_pixels += count;
  return reading;
}

class ContrastTest : public ::testing::TestWithParam<Scheme> {
 protected:
  void SetUp() override {
    SetHighContrastForTesting(GetParam().high_contrast);
    // The state after a start with both channels on: the left one running.
    for (const char* section : {"left.section", "right.section"})
      form->Get<Frame>(section).SetVisible(true);
    for (const char* side : {"left.", "right."}) {
      std::string p = side;
      form->Get<ComboBox>(p + "key_list").SetVisible(false);
      form->Get<TextBox>(p + "capture_box").SetVisible(false);
      form->Get<Label>(p + "disabled_label").SetVisible(false);
      form->Get<Label>(p + "hotkey_label").SetCaption(p == "left." ? "F8" : "F9");
      form->Get<TextBox>(p + "interval_text").SetText("100");
      form->Get<Label>(p + "rate_caption").SetCaption("10 x/s");
      form->Get<CheckBox>(p + "enable_box").SetValue(1);
    }
    form->Get<Label>("left.hotkey_label").SetForeColor(0x00008000);
    form->Get<Label>("running_label").SetVisible(true);
    form->Get<CommandButton>("save_button").SetVisible(true);
    platform.OpenWindow(*form);
    view = platform.WindowOf(*form);
    ASSERT_NE(view, nullptr);
    SetWindowPos(view->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Settle();
  }
  void TearDown() override {
    platform.CloseWindow(*form);
    SetHighContrastForTesting(std::nullopt);
  }
  // Lets the window paint what changed.
  void Settle() {
    RedrawWindow(view->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    platform.ProcessPendingEvents();
    GdiFlush();
  }
  int Dpi() const {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
  }
  // A control's rectangle on the screen, from the design's geometry.
  RECT ScreenRect(const Control& c) const {
    HWND container = c.Container() == form.get() ? view->Handle() : view->HandleOf(*c.Container());
    POINT origin{0, 0};
    ClientToScreen(container, &origin);
    int dpi = Dpi();
    return {origin.x + TwipsToPixels(c.Left(), dpi), origin.y + TwipsToPixels(c.Top(), dpi),
            origin.x + TwipsToPixels(c.Left() + c.Width(), dpi),
            origin.y + TwipsToPixels(c.Top() + c.Height(), dpi)};
  }
  // Where each caption is drawn: labels and text in their rectangle, check
  // boxes right of their box, buttons inside their edge, frames in the band
  // of their caption.
  std::map<std::string, RECT> CaptionAreas() const {
    std::map<std::string, RECT> areas;
    for (const auto& control : form->Controls()) {
      const Control& c = *control;
      if (!c.ShownOnScreen()) continue;
      RECT r = ScreenRect(c);
      switch (c.Kind()) {
        case ControlKind::Label:
          if (c.Caption().empty()) continue;
          break;
        case ControlKind::CheckBox:
          r.left += 18;
          break;
        case ControlKind::CommandButton:
        case ControlKind::TextBox:
          InflateRect(&r, -3, -3);
          break;
        case ControlKind::Frame:
          if (c.Caption().empty()) continue;
          r = {r.left + 10, r.top + 1, r.left + 50, r.top + 12};
          break;
        default:
          continue;
      }
      areas[c.Name()] = r;
    }
    return areas;
  }

  Win32Platform platform;
  std::unique_ptr<Form> form = BuildMainWindow();
  Win32FormWindow* view = nullptr;
};

TEST_P(ContrastTest, EveryCaptionStandsOutFromItsBackground) {
  SystemColors colors(GetParam().colors);
  Settle();
  Screenshot shot(view->Handle());
  if (const char* folder = std::getenv("PULSATOR_SCREENSHOT_DIR")) {
    std::string name = GetParam().name;
    for (char& ch : name)
      if (ch == ' ') ch = '-';
    shot.Save(std::string(folder) + "\\contrast-" + name + ".bmp");
  }
  std::map<std::string, RECT> areas = CaptionAreas();
  ASSERT_GE(areas.size(), 20u) << "the captions of the shown window";
  for (const auto& [name, area] : areas) {
    Reading reading = Read(shot, area);
    if (std::getenv("PULSATOR_SCREENSHOT_DIR"))
      std::printf("%s: %ld,%ld-%ld,%ld bg %06x text %d\n", name.c_str(), area.left, area.top,
                  area.right, area.bottom, reading.background, reading.text_pixels);
    // Two dots ("..") are the smallest caption.
    EXPECT_GE(reading.text_pixels, 2)
        << name << ": its caption is drawn in its background's colour (background 0x" << std::hex
        << reading.background << ")";
  }
}

// A change into high contrast.
class ContrastChangeTest : public ContrastTest {};

TEST_P(ContrastChangeTest, TheWindowTakesNewDesktopColoursAtOnce) {
  // Drawn in the design's colours first: the sections' white band.
  SetHighContrastForTesting(false);
  SendMessageW(view->Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  Settle();
  // A point of the left section's band that nothing is drawn on.
  RECT band = ScreenRect(form->Get<Frame>("left.section"));
  POINT inside{band.left + TwipsToPixels(6050, Dpi()), band.top + TwipsToPixels(1800, Dpi())};
  EXPECT_EQ(Screenshot(view->Handle()).At(inside.x, inside.y), 0xFFFFFFu);

  // The desktop turns high contrast on: its colours come, then the setting.
  SystemColors colors(GetParam().colors);
  SetHighContrastForTesting(true);
  SendMessageW(view->Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  Settle();
  COLORREF face = GetParam().colors.at(COLOR_BTNFACE);
  std::uint32_t expected = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
  EXPECT_EQ(Screenshot(view->Handle()).At(inside.x, inside.y), expected)
      << "the band takes the desktop's button face";
}

std::string SchemeName(const ::testing::TestParamInfo<Scheme>& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (ch == ' ') ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Schemes, ContrastTest, ::testing::ValuesIn(kSchemes), SchemeName);
INSTANTIATE_TEST_SUITE_P(HighContrastSchemes, ContrastChangeTest,
                         ::testing::Values(kSchemes[1], kSchemes[2]), SchemeName);

}  // namespace
}  // namespace pulsator::win32
