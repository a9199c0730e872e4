#include "release/version.h"

#include <algorithm>

namespace pulsator {

std::optional<Version> ParseVersion(std::string_view text) {
  Version version;
  size_t start = 0;
  for (;;) {
    size_t dot = text.find('.', start);
    std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty() || part.size() > 9) return std::nullopt;
    unsigned number = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + static_cast<unsigned>(c - '0');
    }
    version.numbers.push_back(number);
    if (version.numbers.size() > 6) return std::nullopt;
    if (dot == std::string_view::npos) return version;
    start = dot + 1;
  }
}

int CompareVersions(const Version& a, const Version& b) {
  size_t count = std::max(a.numbers.size(), b.numbers.size());
  for (size_t i = 0; i < count; ++i) {
    unsigned x = i < a.numbers.size() ? a.numbers[i] : 0;
    unsigned y = i < b.numbers.size() ? b.numbers[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace pulsator
