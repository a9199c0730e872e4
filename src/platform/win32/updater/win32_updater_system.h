// The updater's system on Windows (Update.exe): a Win32 progress window with
// Cancel while WinINet fetches on a thread of its own, the program's
// instance mark to see it end, MoveFileExW to put the new program in place,
// CNG for the signatures, message boxes.
//
//  [X] waiting for the program: its named instance mutex gone (the system
//      closes it when the process ends)
//  [X] progress: a small window with a bar and Cancel, shown at once
//  [X] replacing: the download held open without write or delete sharing
//      from its check through its rename over the old file (by the handle)
//      to its start; retried briefly while the ended program's file is
//      still mapped
//  [X] the server's certificate: the system's root store only (the tests
//      add their authority to the private Wine prefix's)
#pragma once

#include "updater/updater_system.h"

namespace pulsator::win32 {

class Win32UpdaterSystem : public updater::UpdaterSystem {
 public:
  bool WaitForProgramEnd(const std::string& app_title, std::chrono::milliseconds limit) override;
  updater::TransferResult Download(const std::string& url, const std::string& file, const std::string& what,
                                   std::uint64_t max_bytes) override;
  std::unique_ptr<updater::HeldFile> Hold(const std::string& path) override;
  std::error_code CopyOver(const std::string& from, const std::string& to) override;
  std::error_code PutInPlace(const std::string& replacement, const std::string& target) override;
  std::error_code PutInPlace(updater::HeldFile& replacement, const std::string& target) override;
  bool StartProgram(const std::string& file, const std::string& working_directory) override;
  bool StartProgram(updater::HeldFile& program, const std::string& file,
                    const std::string& working_directory) override;
  void ShowMessage(const std::string& text, updater::Severity severity) override;
};

}  // namespace pulsator::win32
