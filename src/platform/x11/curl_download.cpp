#include "platform/x11/curl_download.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace pulsator::posix {
namespace {

struct Transfer {
  const DownloadOptions& options;
  std::chrono::steady_clock::time_point last_report{};
};

int OnProgress(void* data, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(data);
  const DownloadOptions& options = transfer->options;
  if (options.cancel && options.cancel->load()) return 1;  // ends the transfer
  auto now = std::chrono::steady_clock::now();
  if (options.progress && (now - transfer->last_report >= std::chrono::milliseconds(100) ||
                           (total > 0 && received == total))) {
    transfer->last_report = now;
    options.progress(static_cast<std::uint64_t>(received), static_cast<std::uint64_t>(total));
  }
  return 0;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool IsHttp(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

DownloadResult Download(const std::string& url, const std::string& file,
                        const DownloadOptions& options) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  DownloadResult result;
  std::string temp = file + ".partXXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return {false, false, "no temporary file could be made beside " + file};
  FILE* out = fdopen(fd, "wb");
  if (!out) {
    close(fd);
    unlink(temp.c_str());
    return {false, false, "no temporary file could be made beside " + file};
  }
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  CURLcode rc = CURLE_FAILED_INIT;
  long status = 0;
  char error[CURL_ERROR_SIZE] = "";
  Transfer transfer{options};
  if (curl) {
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEDATA, out);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // A redirect never leads away from https (to plain http, say).
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.ca_file.empty()) {
      curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
      curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled transfer must not wait for ever.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // An old copy kept by a caching proxy may be an old release.
    std::unique_ptr<curl_slist, ListDeleter> headers(
        curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"), "Pragma: no-cache"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    char* final_url = nullptr;
    curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &final_url);
    // Only a whole answer counts: not a 203, 204 or 206 that passed as success.
    if (rc == CURLE_OK && IsHttp(final_url ? final_url : url) && status != 200)
      result.problem = "the server answered " + std::to_string(status);
  }
  bool written = fclose(out) == 0;
  if (rc == CURLE_ABORTED_BY_CALLBACK && options.cancel && options.cancel->load()) {
    result.cancelled = true;
    result.problem = "cancelled";
  } else if (rc == CURLE_HTTP_RETURNED_ERROR) {
    result.problem = "the server answered " + std::to_string(status);
  } else if (rc != CURLE_OK) {
    result.problem = *error ? error : curl_easy_strerror(rc);
  } else if (!written) {
    result.problem = "the file could not be written";
  }
  if (result.problem.empty() && std::rename(temp.c_str(), file.c_str()) != 0)
    result.problem = "the file could not be put in place";
  if (!result.problem.empty()) {
    unlink(temp.c_str());
    return result;
  }
  chmod(file.c_str(), 0755);
  result.ok = true;
  return result;
}

bool DownloadToFile(const std::string& url, const std::string& file) {
  return Download(url, file, {}).ok;
}

}  // namespace pulsator::posix
