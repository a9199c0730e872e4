// Profile strings ("INI" files) for platforms that have no such service, with
// the rules the Windows profile functions keep: section and key names are
// case-insensitive, values are trimmed, a changed key keeps its line, a new key
// goes to the end of its section, a missing section is added at the end, and
// every other line (comments, other sections, lines that are no key) is kept
// as it stands. Both CRLF and LF files are read; a write keeps the file's style.
#pragma once

#include <cstddef>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace pulsator::portable {

// Longest value a read returns.
constexpr std::size_t kProfileValueMax = 149;

// The value, or "" when the file, the section or the key is missing.
std::string ReadProfileString(const std::string& section, const std::string& key,
                              const std::string& path);

// Sets each key in turn (its line replaced, or added at the end of the
// section) and writes the result through a temporary file in the same folder
// that is renamed over the old one, so a failed write (disk full, read-only
// file or folder) leaves the old file exactly as it was. A file without write
// permission is not written, as Windows keeps a read-only file.
std::error_code WriteProfileStrings(const std::string& section,
                                    const std::vector<std::pair<std::string, std::string>>& entries,
                                    const std::string& path);

}  // namespace pulsator::portable
