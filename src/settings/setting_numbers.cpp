#include "settings/setting_numbers.h"

#include <charconv>
#include <cstdint>

namespace pulsator {
namespace {

std::optional<long> ToNumber(const std::string& text, long lo, long hi) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  size_t e = text.find_last_not_of(' ');
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  if (*first == '+') ++first;
  long value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || value < lo || value > hi) return std::nullopt;
  return value;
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
