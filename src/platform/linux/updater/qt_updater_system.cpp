#include "platform/linux/updater/qt_updater_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QEventLoop>
#include <QMessageBox>
#include <QProgressDialog>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/system_signatures.h"
#include "platform/linux/posix/file_copy.h"
#include "platform/linux/posix/last_error.h"
#include "platform/linux/posix/posix_process.h"
#include "platform/linux/posix/private_copy.h"
#include "platform/linux/instance/qt_instance.h"
#include "updater/update_job.h"

namespace pulsator::qt {
namespace {

namespace fs = std::filesystem;

using posix::LastError;

// Makes the file's data and its name in the folder last through a crash.
void Flush(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

}  // namespace

bool QtUpdaterSystem::WaitForProgramEnd(const std::string& app_title,
                                        std::chrono::milliseconds limit) {
  std::string problem;
  std::optional<std::string> folder = InstanceFolder(problem);
  // Without a safe folder the tool held no lock either.
  if (!folder) return true;
  int fd = open(InstancePath(*folder, app_title, ".lock").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return true;  // no lock: no copy ran with one
  auto deadline = std::chrono::steady_clock::now() + limit;
  bool ended = false;
  while (!(ended = flock(fd, LOCK_EX | LOCK_NB) == 0) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  close(fd);  // lets go of the lock again
  return ended;
}

updater::TransferResult QtUpdaterSystem::Download(const std::string& url, const std::string& file,
                                                  const std::string& what, std::uint64_t max_bytes) {
  QProgressDialog progress(QString::fromStdString("Downloading " + what + "\u2026"), "Cancel", 0, 0);
  progress.setWindowTitle(updater::kUpdaterTitle);
  progress.setMinimumDuration(0);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setMinimumWidth(360);
  QObject::connect(&progress, &QProgressDialog::canceled, [this] { downloads_.CancelAll(); });
  progress.show();

  QEventLoop loop;
  posix::DownloadResult outcome;
  downloads_.Start(
      url, file, max_bytes,
      [&](const posix::DownloadResult& result) {
        outcome = result;
        loop.quit();
      },
      [&](std::uint64_t received, std::uint64_t total) {
        if (total == 0) return;  // size unknown: the bar stays busy
        progress.setMaximum(1000);
        progress.setValue(static_cast<int>(received * 1000 / total));
      });
  loop.exec();
  progress.hide();
  if (outcome.ok) return {updater::Transfer::Done, {}};
  if (outcome.cancelled) return {updater::Transfer::Cancelled, {}};
  return {updater::Transfer::Failed, outcome.problem};
}

namespace {

// The held file: a private copy of it, which only this process can reach.
class HeldCopy : public updater::HeldFile {
 public:
  explicit HeldCopy(std::unique_ptr<posix::PrivateCopy> copy) : copy_(std::move(copy)) {}
  std::optional<Sha256Digest> Sha256() override { return system::StreamSha256(copy_->Reader()); }
  posix::PrivateCopy& Copy() { return *copy_; }

 private:
  std::unique_ptr<posix::PrivateCopy> copy_;
};

}  // namespace

std::unique_ptr<updater::HeldFile> QtUpdaterSystem::Hold(const std::string& path) {
  std::error_code error;
  std::unique_ptr<posix::PrivateCopy> copy = posix::PrivateCopy::Make(path, posix::kMaxPrivateCopyBytes, error);
  if (!copy) return nullptr;
  return std::make_unique<HeldCopy>(std::move(copy));
}

std::error_code QtUpdaterSystem::CopyOver(const std::string& from, const std::string& to) {
  return posix::CopyToNewFile(from, to, posix::kMaxPrivateCopyBytes);
}

std::error_code QtUpdaterSystem::PutInPlace(updater::HeldFile& replacement, const std::string& target) {
  struct stat old {};
  mode_t mode = stat(target.c_str(), &old) == 0 ? old.st_mode : 0755;
  return static_cast<HeldCopy&>(replacement).Copy().MoveTo(target, mode);
}

bool QtUpdaterSystem::StartProgram(updater::HeldFile& program, const std::string& file,
                                   const std::string& working_directory) {
  return static_cast<HeldCopy&>(program).Copy().Start({file}, working_directory);
}

std::error_code QtUpdaterSystem::PutInPlace(const std::string& replacement, const std::string& target) {
  struct stat old {};
  if (stat(target.c_str(), &old) == 0 && chmod(replacement.c_str(), old.st_mode & 07777) != 0)
    return LastError();
  Flush(replacement);
  // rename() swaps the name over in one step: the old file or the new one.
  if (std::rename(replacement.c_str(), target.c_str()) != 0) return LastError();
  Flush(".");
  return {};
}

bool QtUpdaterSystem::StartProgram(const std::string& file, const std::string& working_directory) {
  return posix::StartProgramFile(file, working_directory);
}

void QtUpdaterSystem::ShowMessage(const std::string& text, updater::Severity severity) {
  // Also for a terminal it was started from.
  std::fprintf(stderr, "pulsator-update: %s\n", text.c_str());
  QMessageBox box(severity == updater::Severity::Error ? QMessageBox::Critical : QMessageBox::Information,
                  updater::kUpdaterTitle, QString::fromStdString(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace pulsator::qt
