#include "settings/setting_numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace pulsator {
namespace {

std::optional<long> ToNumber(const std::string& text, long lo, long hi) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  size_t e = text.find_last_not_of(' ');
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  if (*first == '+' && last - first > 1 && first[1] != '-') ++first;
  // Digits, a sign, a point and an exponent only: from_chars alone would
  // also take "inf" and "nan".
  for (const char* c = first; c != last; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c)) && *c != '.' && *c != '-' && *c != 'e' &&
        *c != 'E')
      return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  double rounded = std::nearbyint(value);  // the default rounding mode: ties to even
  if (rounded < static_cast<double>(lo) || rounded > static_cast<double>(hi)) return std::nullopt;
  return static_cast<long>(rounded);
}

}  // namespace

std::optional<std::int16_t> SettingToInt16(const std::string& text) {
  if (auto n = ToNumber(text, INT16_MIN, INT16_MAX)) return static_cast<std::int16_t>(*n);
  return std::nullopt;
}

std::optional<std::uint8_t> SettingToByte(const std::string& text) {
  if (auto n = ToNumber(text, 0, 255)) return static_cast<std::uint8_t>(*n);
  return std::nullopt;
}

}  // namespace pulsator
