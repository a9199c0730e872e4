// The system's file services on Linux, for the tool and the updater alike:
// the standard library's, with new files made by the POSIX steps (never
// through a link, never waiting on a pipe).
#include "platform/portable/standard_files.h"
#include "platform/system_files.h"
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
  return portable::ReadSmallFile(path, limit);
}

bool RemoveFile(const std::string& path) { return portable::RemoveFile(path); }

}  // namespace pulsator::system
