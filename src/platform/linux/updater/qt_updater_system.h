// The updater's system on a Linux desktop: Qt Widgets for the progress
// window and the message boxes, libcurl for the download (on a thread of its
// own), the tool's single-instance lock to see it end, POSIX files.
//
//  [X] waiting for the tool: its lock file (qt_instance.h) taken and let go;
//      without a safe lock folder the tool held none, so nothing is waited for
//  [X] progress: a QProgressDialog with Cancel, shown at once
//  [X] replacing: the downloaded file is copied into a private folder beside
//      it, checked through that copy, which is renamed over the old file
//      (taking its permissions) and run through its open descriptor
//  [X] the backup: a new file of a name of its own (O_EXCL), renamed into
//      place; a planted link is replaced, never written through
//  [ ] a file name with two blanks in a row: the tool's command line is
//      split on blanks, so the name comes back with one
#pragma once

#include <string>

#include "platform/linux/update/qt_downloads.h"
#include "updater/updater_system.h"

namespace pulsator::qt {

class QtUpdaterSystem : public updater::UpdaterSystem {
 public:
  // Needs the QApplication. `ca_file` as for QtDownloads.
  explicit QtUpdaterSystem(std::string ca_file) : downloads_(std::move(ca_file)) {}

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

 private:
  QtDownloads downloads_;
};

}  // namespace pulsator::qt
