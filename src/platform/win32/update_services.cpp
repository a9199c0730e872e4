// The Windows platform's services for the online update: small files, the
// browser, the background download and the signature checks.
#include "platform/win32/windows_api.h"

#include <shellapi.h>

#include "platform/system_signatures.h"
#include "platform/win32/small_files.h"
#include "platform/win32/web_download.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"

namespace pulsator::win32 {

std::optional<std::string> Win32Platform::ReadSmallFile(const std::string& path, std::size_t limit) {
  return ReadWholeSmallFile(path, limit);
}

bool Win32Platform::RemoveFile(const std::string& path) { return RemoveFileIfThere(path); }

bool Win32Platform::OpenWebPage(const std::string& url) {
  auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(main_window_, L"open", Widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

bool Win32Platform::DownloadToFile(const std::string& url, const std::string& file, std::uint64_t max_bytes) {
  FetchControl control;
  control.max_bytes = max_bytes;
  return DownloadFile(url, file, control).ok;
}

void Win32Platform::StartDownload(const std::string& url, const std::string& file, std::uint64_t max_bytes,
                                  std::function<void(bool ok)> done) {
  downloads_->Start(url, file, max_bytes, std::move(done));
}

std::optional<Sha256Digest> Win32Platform::FileSha256(const std::string& path) {
  return system::FileSha256(path);
}

bool Win32Platform::VerifyP256Sha256(const P256PublicKey& key, std::string_view data,
                                     const P256Signature& signature) {
  return system::VerifyP256Sha256(key, data, signature);
}

}  // namespace pulsator::win32
