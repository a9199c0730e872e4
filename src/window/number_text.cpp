#include "window/number_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cfenv>

namespace pulsator {

std::string FormatDecimal(double value, const std::string& separator) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
  return text;
}

std::optional<std::int16_t> ParseInt16(const std::string& text, const std::string& separator) {
  size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  size_t e = text.find_last_not_of(" \t") + 1;
  std::string s = text.substr(b, e - b);
  if (separator != ".") {
    if (s.find('.') != std::string::npos) return std::nullopt;
    if (auto pos = s.find(separator); pos != std::string::npos) s.replace(pos, separator.size(), ".");
  }
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  // Only plain decimal numbers (with an optional exponent) count.
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e' ||
          c == 'E'))
      return std::nullopt;
  double value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  double rounded = std::nearbyint(value);  // the default rounding mode: ties to even
  if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

}  // namespace pulsator
