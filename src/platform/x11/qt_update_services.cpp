// The Linux platform's services for the online update: the executable's
// name, whether the package manager owns it, the browser, the background
// download and the signature checks.
#include <QDesktopServices>
#include <QUrl>

#include "platform/system_signatures.h"
#include "platform/x11/posix_process.h"
#include "platform/x11/qt_platform.h"
#include "platform/x11/settings_location.h"

namespace pulsator::qt {

std::string QtPlatform::ExecutableFileName() { return posix::ExecutableFileName(); }

bool QtPlatform::InstalledByPackageManager() { return posix::IsInstalledCopy(); }

bool QtPlatform::OpenWebPage(const std::string& url) {
  // The desktop's way: its portal or xdg-open.
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

void QtPlatform::StartDownload(const std::string& url, const std::string& file, std::uint64_t max_bytes,
                               std::function<void(bool ok)> done) {
  downloads_.Start(url, Resolve(file), max_bytes,
                   [done = std::move(done)](const posix::DownloadResult& result) { done(result.ok); });
}

std::optional<Sha256Digest> QtPlatform::FileSha256(const std::string& path) {
  return system::FileSha256(Resolve(path));
}

bool QtPlatform::VerifyP256Sha256(const P256PublicKey& key, std::string_view data,
                                  const P256Signature& signature) {
  return system::VerifyP256Sha256(key, data, signature);
}

}  // namespace pulsator::qt
