// The error of the system call that just failed, as the file services report it.
#pragma once

#include <cerrno>
#include <system_error>

namespace pulsator::posix {

inline std::error_code LastError() { return {errno, std::generic_category()}; }

}  // namespace pulsator::posix
