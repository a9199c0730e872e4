// Copying files without ever writing through a name someone else may have
// planted: the copy is a new file (O_EXCL) of a name of its own.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "platform/linux/posix/unique_fd.h"

namespace pulsator::posix {

// The file at `path` open for reading, only if it is a regular file of at
// most `max_bytes`: opened without waiting (a named pipe or a device planted
// under the name neither blocks nor is read), else `error` says why (a
// larger file: file_too_large; no regular file: invalid_argument).
UniqueFd OpenRegularFile(const std::string& path, std::uint64_t max_bytes, std::error_code& error);
// Everything readable from `from` written to `to` (both open descriptors),
// up to `max_bytes`: a file that has grown beyond it fails (file_too_large).
std::error_code CopyAll(int from, int to, std::uint64_t max_bytes);
// A copy of the regular file `from` of at most `max_bytes` at `to`, with its
// permissions, never half written: made as a new file of a unique name
// beside `to`, flushed, and renamed over `to`. A file or link at `to` is
// replaced, not written through.
std::error_code CopyToNewFile(const std::string& from, const std::string& to, std::uint64_t max_bytes);

}  // namespace pulsator::posix
