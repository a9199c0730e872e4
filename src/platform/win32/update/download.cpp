// The update's download (web_download.h). An http or https address goes to
// the server every time, through WinINet: the local cache is neither read
// nor written and caching proxies are told not to answer (a cached copy of
// the updater may be an old one), and only a complete answer "200 OK"
// counts. Redirects are followed here, one by one, so that none leads from
// https to plain http. The data goes into a new file beside the target,
// which the system deletes should the process end before it is complete,
// and which replaces the target only then. A file address is a copy of that
// file; the shell's light helper (shlwapi, always mapped from the system)
// reads the address, so the program needs no URL monikers (urlmon).
#include <shlwapi.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cwctype>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/win32/text.h"
#include "platform/win32/update/web_download.h"
#include "platform/win32/windows_api.h"

namespace pulsator::win32 {
namespace {

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= text.size() || std::towlower(text[i]) != prefix[i]) return false;
  return true;
}

// Closes the WinINet handles of one download, in the order given, on a
// thread of its own. Wine's WinINet reads out whatever the server still
// sends as a request is closed (a redirect's body, the rest of an answer
// given up), which never ends while a server sends without end; the download
// must not wait for that. Windows discards such data at once.
class HandleCloser {
 public:
  HandleCloser() = default;
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;
  // The thread ends once it has closed what it was given.
  ~HandleCloser() {
    {
      std::lock_guard<std::mutex> lock(queue_->mutex);
      queue_->finished = true;
    }
    queue_->changed.notify_one();
    if (thread_.joinable()) thread_.detach();
  }

  void Close(HINTERNET handle) {
    if (!handle) return;
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread(&HandleCloser::Run, queue_);
      } catch (const std::system_error&) {
        InternetCloseHandle(handle);  // no thread to spare: here, then
        return;
      }
    }
    {
      std::lock_guard<std::mutex> lock(queue_->mutex);
      queue_->handles.push_back(handle);
    }
    queue_->changed.notify_one();
  }

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<HINTERNET> handles;
    bool finished = false;
  };
  static void Run(std::shared_ptr<Queue> queue) {
    std::unique_lock<std::mutex> lock(queue->mutex);
    for (;;) {
      queue->changed.wait(lock, [&] { return queue->finished || !queue->handles.empty(); });
      if (queue->handles.empty()) return;
      HINTERNET handle = queue->handles.front();
      queue->handles.pop_front();
      lock.unlock();
      InternetCloseHandle(handle);
      lock.lock();
    }
  }

  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  std::thread thread_;
};

// A WinINet handle, handed to the closer when it goes.
class InternetHandle {
 public:
  InternetHandle(HINTERNET handle, HandleCloser& closer) : handle_(handle), closer_(closer) {}
  ~InternetHandle() { closer_.Close(handle_); }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
  HandleCloser& closer_;
};

// WinINet's own words for its error, with the number.
std::string WinInetProblem(DWORD error) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                GetModuleHandleW(L"wininet.dll"), error, 0,
                                reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length ? std::wstring(text, length) : L"";
  if (text) LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L'.'))
    words.pop_back();
  std::string number = "WinINet error " + std::to_string(error);
  return words.empty() ? number : Narrow(words) + " (" + number + ")";
}

bool QueryNumber(HINTERNET request, DWORD what, DWORD& value) {
  DWORD size = sizeof(value);
  return HttpQueryInfoW(request, what | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr);
}

std::wstring QueryText(HINTERNET request, DWORD what) {
  DWORD size = 0;
  HttpQueryInfoW(request, what, nullptr, &size, nullptr);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!HttpQueryInfoW(request, what, text.data(), &size, nullptr)) return {};
  text.resize(size / sizeof(wchar_t));
  return text;
}

std::wstring Combined(const std::wstring& base, const std::wstring& relative) {
  DWORD length = 0;
  InternetCombineUrlW(base.c_str(), relative.c_str(), nullptr, &length, ICU_NO_ENCODE);
  std::wstring url(length + 1, L'\0');
  if (!InternetCombineUrlW(base.c_str(), relative.c_str(), url.data(), &length, ICU_NO_ENCODE)) return {};
  url.resize(length);
  return url;
}

bool IsRedirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

FetchResult Fetched(bool ok, std::string problem = {}) { return {ok, false, std::move(problem)}; }

FetchResult TooLong(std::uint64_t max_bytes) {
  return Fetched(false, "the answer is larger than " + std::to_string(max_bytes) + " bytes");
}

// The transfer's time limits: a server that has gone silent is the receive
// time-out's; one that drips or never ends is seen here, between reads.
class TimeLimits {
 public:
  explicit TimeLimits(const FetchControl& control)
      : control_(control), start_(Clock::now()), window_start_(start_), waiting_since_(start_) {}
  // A failure once a limit is passed; none while the transfer may go on.
  std::string Passed(std::uint64_t more_bytes) {
    Clock::time_point now = Clock::now();
    if (now - start_ >= std::chrono::seconds(control_.time_limit_seconds))
      return "the download took longer than " + std::to_string(control_.time_limit_seconds) + " seconds";
    window_bytes_ += more_bytes;
    if (now - window_start_ < std::chrono::seconds(control_.low_speed_seconds)) return {};
    if (window_bytes_ < std::uint64_t{control_.low_speed_bytes} * control_.low_speed_seconds) return TooSlow();
    window_start_ = now;
    window_bytes_ = 0;
    return {};
  }
  // How long WinINet waits for the server: the low-speed limit's time, so a
  // silent server ends there, but not beyond 30 s, as a Cancel is seen only
  // between reads.
  DWORD ReceiveTimeoutMs() const { return ReceiveTimeoutSeconds() * 1000; }
  // Marks the start of a call that waits for the server.
  void Waiting() { waiting_since_ = Clock::now(); }
  // The failure of that call with WinINet's `error`: a silent server's once
  // it waited the receive time-out (which Wine's WinINet reports as a broken
  // connection or in the socket's words).
  std::string Problem(DWORD error) const {
    bool timed_out = error == ERROR_INTERNET_TIMEOUT ||
                     Clock::now() - waiting_since_ >= std::chrono::milliseconds(ReceiveTimeoutMs() * 9 / 10);
    if (!timed_out) return WinInetProblem(error);
    if (ReceiveTimeoutSeconds() == control_.low_speed_seconds) return TooSlow();
    return "the server sent nothing for " + std::to_string(ReceiveTimeoutSeconds()) + " seconds";
  }

 private:
  using Clock = std::chrono::steady_clock;
  DWORD ReceiveTimeoutSeconds() const { return std::max<DWORD>(1, std::min<DWORD>(30, control_.low_speed_seconds)); }
  std::string TooSlow() const {
    return "the server sent less than " + std::to_string(control_.low_speed_bytes) + " bytes a second for " +
           std::to_string(control_.low_speed_seconds) + " seconds";
  }
  const FetchControl& control_;
  Clock::time_point start_, window_start_, waiting_since_;
  std::uint64_t window_bytes_ = 0;
};

// What a request is made of: the server, its port, the path with the query,
// and whether it goes over TLS.
struct ServerAddress {
  std::wstring host, path;
  INTERNET_PORT port = 0;
  bool secure = false;
};

std::optional<ServerAddress> Split(const std::wstring& url) {
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof(parts);
  // Non-zero lengths ask for the parts, as pointers into `url`.
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
  if (!InternetCrackUrlW(url.c_str(), 0, 0, &parts)) return std::nullopt;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return std::nullopt;
  if (!parts.lpszHostName || parts.dwHostNameLength == 0) return std::nullopt;
  ServerAddress address;
  address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  if (parts.lpszUrlPath) address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (parts.lpszExtraInfo) address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  address.path = address.path.substr(0, address.path.find(L'#'));  // the fragment stays here
  if (address.path.empty()) address.path = L"/";
  address.port = parts.nPort;
  address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  return address;
}

void SetTimeouts(HINTERNET handle, DWORD receive_timeout_ms) {
  DWORD connect_timeout = 30000;
  InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connect_timeout, sizeof(connect_timeout));
  for (DWORD option : {INTERNET_OPTION_RECEIVE_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT})
    InternetSetOptionW(handle, option, &receive_timeout_ms, sizeof(receive_timeout_ms));
}

FetchResult FetchFromServer(std::wstring url, HANDLE file, const FetchControl& control) {
  HandleCloser closer;  // goes last, once every handle is given to it
  TimeLimits limits(control);
  InternetHandle session{InternetOpenW(L"Pulsator", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0), closer};
  if (!session.get()) return Fetched(false, WinInetProblem(GetLastError()));
  // A stalled server must not keep the update waiting for ever. Windows
  // hands these on to the session's requests; Wine's WinINet ignores them
  // here, so each request gets them too.
  SetTimeouts(session.get(), limits.ReceiveTimeoutMs());
  constexpr DWORD kNewest = INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE |
                            INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI |
                            INTERNET_FLAG_NO_AUTO_REDIRECT;
  auto cancelled = [&] { return control.cancel && control.cancel->load(); };
  for (int hop = 0; hop <= 10; ++hop) {
    if (cancelled()) return {false, true, "cancelled"};
    if (std::string passed = limits.Passed(0); !passed.empty()) return Fetched(false, passed);
    std::optional<ServerAddress> address = Split(url);
    if (!address) return Fetched(false, "not an http or https address: " + Narrow(url));
    InternetHandle connection{InternetConnectW(session.get(), address->host.c_str(), address->port, nullptr,
                                               nullptr, INTERNET_SERVICE_HTTP, 0, 0),
                              closer};
    if (!connection.get()) return Fetched(false, WinInetProblem(GetLastError()));
    InternetHandle request{HttpOpenRequestW(connection.get(), L"GET", address->path.c_str(), nullptr, nullptr,
                                            nullptr, kNewest | (address->secure ? INTERNET_FLAG_SECURE : 0), 0),
                           closer};
    if (!request.get()) return Fetched(false, WinInetProblem(GetLastError()));
    SetTimeouts(request.get(), limits.ReceiveTimeoutMs());
    limits.Waiting();
    bool answered = HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0);
    DWORD error = GetLastError();
    if (cancelled()) return {false, true, "cancelled"};
    if (!answered) return Fetched(false, limits.Problem(error));
    DWORD status = 0;
    if (!QueryNumber(request.get(), HTTP_QUERY_STATUS_CODE, status))
      return Fetched(false, "the server gave no answer");
    if (IsRedirect(status)) {
      // Its body is left unread (the closer gets the request).
      std::wstring next = Combined(url, QueryText(request.get(), HTTP_QUERY_LOCATION));
      if (next.empty()) return Fetched(false, "the server redirected to no valid address");
      if (StartsWithNoCase(url, L"https://") && !StartsWithNoCase(next, L"https://"))
        return Fetched(false, "the server redirected to an address that is not https: " + Narrow(next));
      url = next;
      continue;
    }
    if (status != HTTP_STATUS_OK) return Fetched(false, "the server answered " + std::to_string(status));
    DWORD length = 0;
    std::uint64_t total = QueryNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH, length) ? length : 0;
    if (total > control.max_bytes) return TooLong(control.max_bytes);
    std::uint64_t received = 0;
    std::vector<char> buffer(16384);
    for (DWORD read = 0;; ) {
      if (cancelled()) return {false, true, "cancelled"};
      if (std::string passed = limits.Passed(read); !passed.empty()) return Fetched(false, passed);
      // Only what has come: a read of a whole buffer would wait for it to
      // fill, however slowly the server sends.
      DWORD available = 0;
      limits.Waiting();
      if (!InternetQueryDataAvailable(request.get(), &available, 0, 0))
        return Fetched(false, limits.Problem(GetLastError()));
      if (available == 0) break;  // the end of the answer
      read = 0;
      limits.Waiting();
      if (!InternetReadFile(request.get(), buffer.data(),
                            static_cast<DWORD>(std::min<std::size_t>(available, buffer.size())), &read))
        return Fetched(false, limits.Problem(GetLastError()));
      if (read == 0) break;
      // An answer without its size is counted as it comes.
      if (read > control.max_bytes - received) return TooLong(control.max_bytes);
      DWORD written = 0;
      if (!WriteFile(file, buffer.data(), read, &written, nullptr) || written != read)
        return Fetched(false, "the file could not be written");
      received += read;
      if (control.progress) control.progress(received, total);
    }
    // A connection closed early ends the answer as well: it must be whole.
    if (total && received != total)
      return Fetched(false, "the connection broke after " + std::to_string(received) + " of " +
                                std::to_string(total) + " bytes");
    return Fetched(true);
  }
  return Fetched(false, "the server redirected too often");
}

// A new file beside the target for the data, marked for deletion from the
// start: however the process ends (ExitProcess from any way out, a crash,
// the task manager) the system deletes it with the last handle. Kept only
// once it is complete.
class PartialFile {
 public:
  explicit PartialFile(const std::wstring& target) {
    for (unsigned attempt = 0; attempt < 100 && handle_ == INVALID_HANDLE_VALUE; ++attempt) {
      path_ = target + L".part" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(GetTickCount64() + attempt);
      handle_ = CreateFileW(path_.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle_ == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (handle_ != INVALID_HANDLE_VALUE && !SetDeleteOnClose(true)) {
      Close();
      DeleteFileW(path_.c_str());
    }
  }
  ~PartialFile() { Close(); }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  bool Made() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return handle_; }
  // Flushes the complete file and renames it over the target; false (and
  // the file gone) when that fails.
  bool PutInPlace(const std::wstring& target) {
    bool kept = FlushFileBuffers(handle_) && SetDeleteOnClose(false);
    if (!Close()) kept = false;
    if (kept && MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    DeleteFileW(path_.c_str());
    return false;
  }

 private:
  bool SetDeleteOnClose(bool remove) {
    FILE_DISPOSITION_INFO disposition{remove};
    return SetFileInformationByHandle(handle_, FileDispositionInfo, &disposition, sizeof(disposition));
  }
  bool Close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    bool closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

  std::wstring path_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

FetchResult DownloadFile(const std::string& url, const std::string& file, const FetchControl& control) {
  std::wstring address = Widen(url), target = Widen(file);
  FetchResult result;
  if (StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"https://")) {
    PartialFile partial(target);
    if (!partial.Made()) return Fetched(false, "no temporary file could be made beside " + file);
    result = FetchFromServer(address, partial.Handle(), control);
    if (result.ok && !partial.PutInPlace(target)) result = Fetched(false, "the file could not be put in place");
  } else {
    wchar_t path[32768];
    DWORD length = ARRAYSIZE(path);
    WIN32_FILE_ATTRIBUTE_DATA fetched{};
    // The size is known before the copy, so a file over the limit is never copied.
    result.ok = SUCCEEDED(PathCreateFromUrlW(address.c_str(), path, &length, 0)) &&
                GetFileAttributesExW(path, GetFileExInfoStandard, &fetched);
    std::uint64_t size = (std::uint64_t{fetched.nFileSizeHigh} << 32) | fetched.nFileSizeLow;
    if (result.ok && size > control.max_bytes) return TooLong(control.max_bytes);
    result.ok = result.ok && CopyFileW(path, target.c_str(), FALSE);
    if (!result.ok) result.problem = "the file could not be fetched";
  }
  if (!result.ok) DeleteFileW(target.c_str());
  return result;
}

}  // namespace pulsator::win32
