// A path as the program's own strings name it: UTF-8.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win32/text.h"

namespace pulsator::win32 {

inline std::string Utf8(const std::filesystem::path& path) { return Narrow(path.wstring()); }

}  // namespace pulsator::win32
