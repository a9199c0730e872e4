// The system's file services on Linux, for the tool and the updater alike:
// the standard library's, with new files made by the POSIX steps and small
// files read by them (never through a link for writing, never waiting on a
// pipe).
#include <unistd.h>

#include <cerrno>

#include "platform/portable/standard_files.h"
#include "platform/system_files.h"
#include "platform/linux/posix/file_copy.h"
#include "platform/linux/posix/posix_file_steps.h"
#include "platform/linux/posix/posix_process.h"

namespace pulsator::system {

std::string CurrentDirectory() { return posix::CurrentDirectory(); }

bool FileExists(const std::string& path) { return portable::FileExists(path); }

bool CreateEmptyFile(const std::string& path) {
  posix::PosixFileSteps steps;
  return portable::CreateEmptyFile(path, steps);
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
  // Only a regular file: a pipe under the name would hold the caller (the
  // window's thread) until someone writes to it, a device would never end.
  std::error_code error;
  posix::UniqueFd file = posix::OpenRegularFile(path, limit, error);
  if (error) return std::nullopt;
  std::string content(limit + 1, '\0');
  std::size_t total = 0;
  while (total < content.size()) {
    ssize_t got = read(file.get(), content.data() + total, content.size() - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  if (total > limit) return std::nullopt;  // grown since it was opened
  content.resize(total);
  return content;
}

bool RemoveFile(const std::string& path) { return portable::RemoveFile(path); }

}  // namespace pulsator::system
