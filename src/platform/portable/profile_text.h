// The text of a profile-string ("INI") file, by the rules the Windows profile
// functions keep: section and key names are case-insensitive, values are
// trimmed, a changed key keeps its line, a new key goes to the end of its
// section, a missing section is added at the end, and every other line
// (comments, other sections, lines that are no key) is kept byte for byte.
// Both CRLF and LF lines are read; new lines take the file's first line end
// (a file without one: the system's).
// Plain text in, plain text out: no file is touched here.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace pulsator::portable {

// Longest value a read returns.
constexpr std::size_t kProfileValueMax = 149;

// The value of key in section, or "" when either is missing.
std::string ProfileValue(const std::string& text, const std::string& section,
                         const std::string& key);

// The text with each key set in turn (its line replaced, or added at the end
// of the section). A line break in a value ends the value there. New lines
// end as the file's first line does, or with `new_line_end` in a file
// without one.
std::string WithProfileValues(const std::string& text, const std::string& section,
                              const std::vector<std::pair<std::string, std::string>>& entries,
                              const std::string& new_line_end = "\n");

}  // namespace pulsator::portable
