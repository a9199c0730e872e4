// The name of the mark a running copy holds (a named mutex per session),
// which the updater watches to see the program end.
#pragma once

#include <string>

namespace pulsator::win32 {

std::wstring InstanceMutexName(const std::string& app_name);

}  // namespace pulsator::win32
