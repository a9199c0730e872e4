// The Windows platform's services for the online update: the browser and
// the background download.
#include "platform/win32/windows_api.h"

#include <shellapi.h>

#include "platform/win32/update/web_download.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"

namespace pulsator::win32 {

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

}  // namespace pulsator::win32
