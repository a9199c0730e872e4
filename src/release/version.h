// A release's version: numbers separated by dots ("1.04", "1.04.1"). They
// compare number by number, a missing number counting as 0, so 1.04 and 1.4
// are the same release and 1.04.1 comes after both.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace pulsator {

struct Version {
  std::vector<unsigned> numbers;
};

// None unless the text is 1 to 6 numbers of 1 to 9 digits, separated by dots.
std::optional<Version> ParseVersion(std::string_view text);

// Below 0 when a comes before b, 0 for the same release, above 0 after.
int CompareVersions(const Version& a, const Version& b);

}  // namespace pulsator
