#include "window/number_text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace pulsator {
namespace {

bool At(const std::string& text, size_t pos, const std::string& part) {
  return !part.empty() && text.compare(pos, part.size(), part) == 0;
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string FormatDecimal(double value, const std::string& separator) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
  return text;
}

std::optional<std::int16_t> ParseInt16(const std::string& text, const std::string& decimal,
                                       const std::string& group) {
  size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  size_t e = text.find_last_not_of(" \t") + 1;
  const std::string s = text.substr(b, e - b);
  // The same number in the C library's notation: sign, digits, '.', exponent.
  std::string plain;
  size_t i = 0;
  if (s[i] == '-') plain += s[i++];
  else if (s[i] == '+') ++i;
  const size_t start = i;
  bool point = false, exponent = false;
  while (i < s.size()) {
    if (IsDigit(s[i])) {
      plain += s[i++];
    } else if (!point && !exponent && At(s, i, decimal)) {
      plain += '.';
      point = true;
      i += decimal.size();
    } else if (!exponent && i > start && group != decimal && At(s, i, group)) {
      i += group.size();  // a separator of digit groups only
    } else if (!exponent && i > start && (s[i] == 'e' || s[i] == 'E')) {
      plain += 'e';
      exponent = true;
      ++i;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    } else {
      return std::nullopt;
    }
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec != std::errc() || ptr != plain.data() + plain.size() || !std::isfinite(value))
    return std::nullopt;
  double rounded = std::nearbyint(value);  // the default rounding mode: ties to even
  if (rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

}  // namespace pulsator
