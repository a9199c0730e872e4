// Numbers stored as settings text: decimal numbers with blanks around them
// allowed, read the same in every locale (a "." before a fraction, no group
// separators). A fraction is rounded to the nearest whole number, a tie to
// the even one, so "2.0" is 2 and "2.5" is 2. Nothing when the text is no
// number or the rounded number does not fit: a byte's "260" or "-1" is no
// byte, never one wrapped round.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pulsator {

std::optional<std::int16_t> SettingToInt16(const std::string& text);
std::optional<std::uint8_t> SettingToByte(const std::string& text);

}  // namespace pulsator
