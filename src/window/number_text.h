// Numbers as the user reads and types them, in the user's own number format:
// its decimal separator (Desktop::DecimalSeparator) and its group separator
// (Desktop::GroupSeparator).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pulsator {

// The shortest decimal form of `value`, with a leading zero: 0.2, 0.01, 1.5, 10.
std::string FormatDecimal(double value, const std::string& separator);

// Text to a 16-bit integer as the system's own numeric conversion reads it:
// blanks around it are allowed, a fraction is rounded to the nearest integer
// with ties to the even one. Group separators may stand anywhere after the
// number's first character and before its exponent, any number of them, and
// are skipped: with "," as the group separator "1,5", "1,000" and "15," are
// 15, 1000 and 15, and "1.5,5" is 1.55. One at the very start, or in the
// exponent, makes the text no number. An empty `group` allows none. Nothing
// when the text is no number or the result does not fit.
std::optional<std::int16_t> ParseInt16(const std::string& text, const std::string& decimal,
                                       const std::string& group);

}  // namespace pulsator
