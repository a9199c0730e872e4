// The update's download. An http or https address goes to the server every
// time, through WinINet: the local cache is neither read nor written and
// caching proxies are told not to answer (a cached copy of the updater may be
// an old one), and only a complete answer "200 OK" counts. Any other address
// (a file) goes through URLDownloadToFileW.
#include <urlmon.h>
#include <wininet.h>

#include <cwctype>

#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"

namespace pulsator::win32 {
namespace {

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= text.size() || std::towlower(text[i]) != prefix[i]) return false;
  return true;
}

// Closes a WinINet handle when it goes.
struct InternetHandle {
  HINTERNET handle;
  ~InternetHandle() {
    if (handle) InternetCloseHandle(handle);
  }
};

bool FetchFromServer(const std::wstring& url, HANDLE file) {
  InternetHandle session{InternetOpenW(L"Pulsator", INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                       nullptr, 0)};
  if (!session.handle) return false;
  constexpr DWORD kNewest = INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE |
                            INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI;
  InternetHandle request{InternetOpenUrlW(session.handle, url.c_str(), nullptr, 0, kNewest, 0)};
  if (!request.handle) return false;
  DWORD status = 0, size = sizeof(status);
  if (!HttpQueryInfoW(request.handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                      &size, nullptr) ||
      status != HTTP_STATUS_OK)
    return false;
  char buffer[16384];
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(request.handle, buffer, sizeof(buffer), &read)) return false;
    if (read == 0) return true;  // the end of the answer
    DWORD written = 0;
    if (!WriteFile(file, buffer, read, &written, nullptr) || written != read) return false;
  }
}

}  // namespace

bool Win32Platform::DownloadToFile(const std::string& url, const std::string& file) {
  std::wstring address = Widen(url), target = Widen(file);
  bool ok = false;
  if (StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"https://")) {
    HANDLE out = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
      ok = FetchFromServer(address, out);
      ok = CloseHandle(out) && ok;
    }
  } else {
    ok = SUCCEEDED(URLDownloadToFileW(nullptr, address.c_str(), target.c_str(), 0, nullptr)) &&
         FileExists(file);
  }
  if (!ok) DeleteFileW(target.c_str());
  return ok;
}

}  // namespace pulsator::win32
