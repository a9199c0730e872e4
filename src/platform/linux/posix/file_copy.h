// Copying files without ever writing through a name someone else may have
// planted: the copy is a new file (O_EXCL) of a name of its own.
#pragma once

#include <string>
#include <system_error>

namespace pulsator::posix {

// Everything readable from `from` written to `to` (both open descriptors).
std::error_code CopyAll(int from, int to);
// A copy of the file `from` at `to`, with its permissions, never half
// written: made as a new file of a unique name beside `to`, flushed, and
// renamed over `to`. A file or link at `to` is replaced, not written
// through.
std::error_code CopyToNewFile(const std::string& from, const std::string& to);

}  // namespace pulsator::posix
