// Typed numbers with group separators, in a German format (decimal ",",
// group ".") and an English one (decimal ".", group ","): what the system's
// own numeric conversion gives (Windows' VarI2FromStr, as Wine 8 answers for
// the locales 0x0407 and 0x0409) and what the program reads. They differ only
// where the system skips a group separator inside an exponent ("1e1,0" as
// 1e10), which the program takes for no number.
#pragma once

#include <cstdint>
#include <optional>

namespace pulsator::typed_numbers {

using Read = std::optional<std::int16_t>;
inline constexpr std::nullopt_t kNoNumber = std::nullopt;

struct TypedNumberCase {
  const char* text;
  Read german;   // what the program reads
  Read english;
  bool system_differs = false;  // the system's conversion reads otherwise (see above)
};

inline constexpr TypedNumberCase kTypedNumberCases[] = {
    {"15", 15, 15},
    {" 15 ", 15, 15},
    // One separator of the other kind: a group in one format, a fraction in the other.
    {"1.5", 15, 2},
    {"1,5", 2, 15},
    {"2.5", 25, 2},  // ties go to the even number
    {"2,5", 2, 25},
    {"3.5", 35, 4},
    {"3,5", 4, 35},
    {"50.5", 505, 50},
    {"50,5", 50, 505},
    {"1.000", 1000, 1},
    {"1,000", 1, 1000},
    {"9.999", 9999, 10},
    {"9,999", 10, 9999},
    // Groups of any size, in any number, a trailing one too.
    {"1.5.0", 150, kNoNumber},  // English: a second decimal point
    {"1,5,0", kNoNumber, 150},
    {"1.0.0.0", 1000, kNoNumber},
    {"1,0,0,0", kNoNumber, 1000},
    {"10,00,0", kNoNumber, 10000},
    {"1,,5", kNoNumber, 15},
    {"15.", 15, 15},
    {"15,", 15, 15},
    {"1.5.", 15, kNoNumber},
    {"1,5,", kNoNumber, 15},
    // Both separators.
    {"1.5,5", 16, 2},  // English 1.55: a group separator in the fraction is skipped
    {"1,5.5", 2, 16},
    {"2,5.1", 3, 25},
    {"2.5,1", 25, 3},
    {"1.,5", 2, 2},
    {"1,.5", 2, 2},
    {"-1,5", -2, -15},
    // At the very start a group separator makes no number; a decimal one does.
    {",15", 0, kNoNumber},
    {".15", kNoNumber, 0},
    {",.5", 0, kNoNumber},
    {".,5", kNoNumber, 0},
    // Exponents.
    {"1.5e1", 150, 15},
    {"1,5e1", 15, 150},
    {"1,e1", 10, 10},
    {"1.e1", 10, 10},
    {"1,5e", kNoNumber, kNoNumber},
    {"1e1,0", kNoNumber, kNoNumber, true},  // English: the system reads 100
    {"1e1.0", kNoNumber, kNoNumber, true},  // German: the system reads 100
    {"1e,1", kNoNumber, kNoNumber, true},   // English: the system reads 10
    {"1e.1", kNoNumber, kNoNumber, true},   // German: the system reads 10
    // No number in either.
    {"", kNoNumber, kNoNumber},
    {"abc", kNoNumber, kNoNumber},
    {"1 5", kNoNumber, kNoNumber},
    {"1 000", kNoNumber, kNoNumber},
    {"99999", kNoNumber, kNoNumber},
};

}  // namespace pulsator::typed_numbers
