// File services that the standard library covers on every platform.
#pragma once

#include <string>

namespace pulsator::portable {

// `path` taken relative to `base` unless it is absolute.
std::string ResolveIn(const std::string& base, const std::string& path);
bool FileExists(const std::string& path);
// Creates the file, or empties an existing one.
bool CreateEmptyFile(const std::string& path);

}  // namespace pulsator::portable
