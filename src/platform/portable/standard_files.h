// File services written on the C++ standard library, over a FileSteps for
// what must never go through a link or wait on a pipe. The Linux system's
// file services (system_files.h) and the scripted platform both use them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/portable/file_steps.h"

namespace pulsator::portable {

bool FileExists(const std::string& path);
bool CreateEmptyFile(const std::string& path, FileSteps& steps);
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit);
bool RemoveFile(const std::string& path);

}  // namespace pulsator::portable
