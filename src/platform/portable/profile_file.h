// Profile strings ("INI" files) for platforms that have no such service: the
// text rules of profile_text.h on a file, read whole and replaced whole.
#pragma once

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/portable/file_steps.h"
#include "platform/portable/profile_text.h"

namespace pulsator::portable {

// The values of the keys, from one reading of the file; each "" when the
// file, the section or the key is missing. A file that is there but cannot be
// read (FileSteps::Read) gives "" for each, and the error says why.
struct SectionValues {
  std::vector<std::string> values;
  std::error_code error;
};
SectionValues ReadProfileStrings(const std::string& section, const std::vector<std::string>& keys,
                                 const std::string& path, FileSteps& files = StandardFiles());

// The value, or "" when the file, the section or the key is missing.
std::string ReadProfileString(const std::string& section, const std::string& key,
                              const std::string& path, FileSteps& files = StandardFiles());

// Sets each key in turn (its line replaced, or added at the end of the
// section) and replaces the file's content in one step (file_replacement.h):
// a failed write leaves the old file exactly as it was, and the error says why.
std::error_code WriteProfileStrings(const std::string& section,
                                    const std::vector<std::pair<std::string, std::string>>& entries,
                                    const std::string& path, FileSteps& files = StandardFiles());

}  // namespace pulsator::portable
