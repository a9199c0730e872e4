// The Linux platform's services for the online update: the executable's
// name, whether the package manager owns it, the browser, the background
// download and the checked start of the updater.
#include <QDesktopServices>
#include <QUrl>

#include <filesystem>

#include "platform/system_signatures.h"
#include "platform/linux/posix/posix_process.h"
#include "platform/linux/posix/private_copy.h"
#include "platform/linux/qt/qt_platform.h"
#include "platform/linux/posix/settings_location.h"

namespace pulsator::qt {
namespace {

// Relative names are taken from the current directory at the call, not
// when a download's thread opens the file.
std::string Absolute(const std::string& path) {
  std::filesystem::path p(path);
  return p.is_absolute() ? path : (std::filesystem::path(posix::CurrentDirectory()) / p).string();
}

}  // namespace

std::string QtPlatform::ExecutableFileName() { return posix::ExecutableFileName(); }

bool QtPlatform::InstalledByPackageManager() { return posix::IsInstalledCopy(); }

bool QtPlatform::OpenWebPage(const std::string& url) {
  QUrl page(QString::fromStdString(url), QUrl::StrictMode);
  if (!page.isValid()) return false;
  // The desktop's xdg-open, started as the tool starts any program: the
  // browser must not inherit the clicking thread's real-time CPU limit.
  std::string opener = posix::FindSystemTool("xdg-open");
  if (!opener.empty())
    return posix::Spawn({-1, opener}, {"xdg-open", page.toString(QUrl::FullyEncoded).toStdString()}, {});
  // Without it, the toolkit's own way (a sandbox's portal).
  return QDesktopServices::openUrl(page);
}

void QtPlatform::StartDownload(const std::string& url, const std::string& file, std::uint64_t max_bytes,
                               std::function<void(bool ok)> done) {
  downloads_.Start(url, Absolute(file), max_bytes,
                   [done = std::move(done)](const posix::DownloadResult& result) { done(result.ok); });
}

CheckedStart QtPlatform::StartCheckedProgram(const std::string& program_file,
                                             const std::string& command_line,
                                             const std::string& working_directory,
                                             const AcceptProgram& accept) {
  // Checked and run through a copy no one else can reach: the file beside
  // the program may be swapped or rewritten while it is checked.
  std::error_code error;
  std::unique_ptr<posix::PrivateCopy> copy =
      posix::PrivateCopy::Make(Absolute(program_file), posix::kMaxPrivateCopyBytes, error);
  std::optional<Sha256Digest> sha256;
  if (copy) sha256 = system::StreamSha256(copy->Reader());
  if (!accept(sha256)) return CheckedStart::Refused;
  if (!copy) return CheckedStart::NotStarted;
  return copy->Start(posix::SplitCommandLine(command_line), working_directory) ? CheckedStart::Started
                                                                                : CheckedStart::NotStarted;
}

}  // namespace pulsator::qt
