// The program reads a typed number as Windows' own numeric conversion does
// (VarI2FromStr, the conversion of a text to a 16-bit integer): the shared
// table of typed numbers, in a German (0x0407) and an English (0x0409)
// locale, with the separators each locale has.
#include <gtest/gtest.h>

#include <oleauto.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/win32/text.h"
#include "typed_number_cases.h"
#include "window/number_text.h"

namespace pulsator::win32 {
namespace {

std::string LocaleText(LCID locale, LCTYPE what) {
  wchar_t text[8] = {};
  if (GetLocaleInfoW(locale, what | LOCALE_NOUSEROVERRIDE, text, 8) <= 1) return {};
  return Narrow(text);
}

std::optional<std::int16_t> SystemReads(const char* text, LCID locale) {
  std::wstring wide = Widen(text);
  SHORT value = 0;
  if (FAILED(VarI2FromStr(wide.data(), locale, LOCALE_NOUSEROVERRIDE, &value))) return std::nullopt;
  return value;
}

TEST(NumberConversionTest, TypedNumbersAreReadAsTheSystemReadsThem) {
  struct Locale { LCID id; const char* decimal; const char* group; };
  for (const Locale& locale : {Locale{0x0407, ",", "."}, Locale{0x0409, ".", ","}}) {
    SCOPED_TRACE(locale.id);
    const std::string decimal = LocaleText(locale.id, LOCALE_SDECIMAL);
    const std::string group = LocaleText(locale.id, LOCALE_STHOUSAND);
    ASSERT_EQ(decimal, locale.decimal);
    ASSERT_EQ(group, locale.group);
    int agreed = 0;
    for (const auto& c : typed_numbers::kTypedNumberCases) {
      SCOPED_TRACE(std::string("\"") + c.text + '"');
      const auto ours = ParseInt16(c.text, decimal, group);
      EXPECT_EQ(ours, locale.id == 0x0407 ? c.german : c.english);
      if (c.system_differs) continue;
      EXPECT_EQ(SystemReads(c.text, locale.id), ours);
      ++agreed;
    }
    EXPECT_GT(agreed, 40);
  }
}

}  // namespace
}  // namespace pulsator::win32
