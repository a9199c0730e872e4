// Numbers stored as settings text: whole decimal numbers, blanks around them
// allowed. Nothing when the text is no number or does not fit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pulsator {

std::optional<std::int16_t> SettingToInt16(const std::string& text);
std::optional<std::uint8_t> SettingToByte(const std::string& text);

}  // namespace pulsator
