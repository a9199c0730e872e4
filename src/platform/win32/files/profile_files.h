// The settings file on Windows: the portable profile-file code on file steps
// (the system's, or a test's), read once and written whole as one
// replacement of the file, in the layout the system's profile functions keep
// (CRLF lines; ANSI text unless the file is marked as Unicode).
#pragma once

#include <string>
#include <system_error>
#include <vector>

#include "platform/profile_strings.h"
#include "platform/portable/file_steps.h"

namespace pulsator::win32 {

ProfileValues ReadProfileFile(const std::string& section, const std::vector<std::string>& keys,
                              const std::string& path, portable::FileSteps& files);
std::error_code WriteProfileFile(const std::string& section, const std::vector<ProfileEntry>& entries,
                                 const std::string& path, portable::FileSteps& files);

}  // namespace pulsator::win32
