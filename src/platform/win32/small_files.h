// File services the program and the updater share. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace pulsator::win32 {

// The whole content of a file of at most `limit` bytes; none when it is
// missing, unreadable or longer.
std::optional<std::string> ReadWholeSmallFile(const std::string& path, std::size_t limit);
// True when the file is gone afterwards (or was never there).
bool RemoveFileIfThere(const std::string& path);

}  // namespace pulsator::win32
