// Numbers as the user reads and types them, with the user's decimal separator
// (Desktop::DecimalSeparator).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pulsator {

// The shortest decimal form of `value`, with a leading zero: 0.2, 0.01, 1.5, 10.
std::string FormatDecimal(double value, const std::string& separator);

// Text to a 16-bit integer: blanks around it are allowed, a fraction is rounded
// to the nearest integer with ties to the even one. Nothing when the text is no
// number or the result does not fit.
std::optional<std::int16_t> ParseInt16(const std::string& text, const std::string& separator);

}  // namespace pulsator
