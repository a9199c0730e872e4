// The settings file's write steps through the Windows file API: new files
// made with CREATE_NEW (nothing is made through a link) and written through
// the handle that made them, content flushed with FlushFileBuffers, the new
// file put in the old one's place by MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH. Paths are UTF-8.
#pragma once

#include "platform/portable/file_steps.h"

namespace pulsator::win32 {

class Win32FileSteps : public portable::FileSteps {
 public:
  // Read-only where the file carries the read-only attribute.
  Target Examine(const std::string& path, std::error_code& ec) override;
  std::optional<std::string> Read(const std::string& path, std::error_code& ec) override;
  File Create(const std::string& path, const std::string& like, std::error_code& ec) override;
  File Open(const std::string& path, std::error_code& ec) override;
  std::error_code Write(OpenFile& file, std::string_view data) override;
  std::error_code Rename(const std::string& from, const std::string& to) override;
  std::error_code Remove(const std::string& path) override;
  // The move already went through to the disk.
  std::error_code SyncFolder(const std::string& folder) override;
};

// A system error code as the portable conditions know it where one fits
// (access denied is permission_denied, a full disk no_space_on_device ...).
std::error_code FileError(unsigned long error);

}  // namespace pulsator::win32
