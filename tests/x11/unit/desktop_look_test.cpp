// What the desktop asks of the window's look: the XSETTINGS theme name and
// the high-contrast request read from theme names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/qt/qt_look.h"
#include "platform/linux/x11/x11_xsettings.h"

namespace pulsator {
namespace {

// An _XSETTINGS_SETTINGS property: an integer, a colour, then strings.
std::vector<unsigned char> Settings(bool big_endian, const std::vector<std::pair<std::string, std::string>>& strings) {
  std::vector<unsigned char> out;
  auto put = [&](unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      int shift = 8 * (big_endian ? bytes - 1 - i : i);
      out.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
    }
  };
  auto padded = [&](const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), (4 - text.size() % 4) % 4, 0);
  };
  auto head = [&](int type, const std::string& name) {
    put(static_cast<unsigned>(type), 1);
    put(0, 1);
    put(static_cast<unsigned>(name.size()), 2);
    padded(name);
    put(7, 4);  // last change
  };
  put(big_endian ? 1 : 0, 1);
  put(0, 3);
  put(42, 4);  // serial
  put(static_cast<unsigned>(2 + strings.size()), 4);
  head(0, "Net/DoubleClickTime");
  put(400, 4);
  head(2, "Gtk/Color");
  for (int i = 0; i < 4; ++i) put(0xFFFF, 2);
  for (const auto& [name, value] : strings) {
    head(1, name);
    put(static_cast<unsigned>(value.size()), 4);
    padded(value);
  }
  return out;
}

TEST(XSettingsTest, TheThemeNameIsFoundInEitherByteOrder) {
  for (bool big : {false, true}) {
    auto data = Settings(big, {{"Gtk/FontName", "Sans 10"}, {"Net/ThemeName", "HighContrastInverse"}});
    EXPECT_EQ(x11::XSettingsString(data, "Net/ThemeName"), "HighContrastInverse") << big;
    EXPECT_EQ(x11::XSettingsString(data, "Gtk/FontName"), "Sans 10") << big;
    EXPECT_EQ(x11::XSettingsString(data, "Net/IconThemeName"), std::nullopt) << big;
    EXPECT_EQ(x11::XSettingsString(data, "Net/DoubleClickTime"), std::nullopt) << "not a string";
  }
}

TEST(XSettingsTest, MalformedBytesGiveNothing) {
  auto data = Settings(false, {{"Net/ThemeName", "HighContrast"}});
  for (size_t cut : {0ul, 5ul, 12ul, 20ul, data.size() - 1}) {
    std::vector<unsigned char> shorter(data.begin(), data.begin() + static_cast<long>(cut));
    EXPECT_EQ(x11::XSettingsString(shorter, "Net/ThemeName"), std::nullopt) << "cut at " << cut;
  }
  data[12] = 9;  // an unknown type
  EXPECT_EQ(x11::XSettingsString(data, "Net/ThemeName"), std::nullopt);
}

TEST(HighContrastTest, ThemeNamesAskForIt) {
  using qt::Contrast;
  struct Case {
    const char* gtk_theme;
    const char* xsettings_theme;
    Contrast expected;
  };
  const Case cases[] = {
      {"", "", Contrast::Design},
      {"", "Adwaita", Contrast::Design},
      {"", "HighContrast", Contrast::High},
      {"", "HighContrastInverse", Contrast::HighInverse},
      {"", "Adwaita-highcontrast", Contrast::High},
      {"HighContrast:dark", "", Contrast::HighInverse},
      {"Adwaita:dark", "HighContrast", Contrast::Design},  // $GTK_THEME wins
      {"HighContrast", "Adwaita", Contrast::High},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qt::ContrastOfThemes(c.gtk_theme, c.xsettings_theme), c.expected)
        << c.gtk_theme << " / " << c.xsettings_theme;
}

}  // namespace
}  // namespace pulsator
