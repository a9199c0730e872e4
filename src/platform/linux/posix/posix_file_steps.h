// The settings file's write steps through POSIX calls: new files made
// exclusively, room reserved with posix_fallocate, content flushed with
// fsync, the folder flushed after a rename. Nothing is made or written
// through a symbolic link, and a file made is written through the descriptor
// that made it.
#pragma once

#include "platform/portable/file_steps.h"

namespace pulsator::posix {

class PosixFileSteps : public portable::FileSteps {
 public:
  // Read-only also when this user may not write the file, although others may.
  Target Examine(const std::string& path, std::error_code& ec) override;
  // Without waiting: a pipe is refused, not waited on.
  std::optional<std::string> Read(const std::string& path, std::error_code& ec) override;
  File Create(const std::string& path, const std::string& like, std::error_code& ec) override;
  File Open(const std::string& path, std::error_code& ec) override;
  std::error_code Write(OpenFile& file, std::string_view data) override;
  std::error_code Rename(const std::string& from, const std::string& to) override;
  std::error_code Remove(const std::string& path) override;
  std::error_code SyncFolder(const std::string& folder) override;
};

}  // namespace pulsator::posix
