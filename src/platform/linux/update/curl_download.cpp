#include "platform/linux/update/curl_download.h"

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
  FILE* out;
  std::uint64_t received = 0;  // of the answer that is kept
  // Every byte that came, the bodies of redirects included (libcurl reads
  // and drops those itself, unseen by OnData): the answers before this one,
  // and this one's count as the progress callback last saw it.
  std::uint64_t earlier_answers = 0;
  curl_off_t this_answer = 0;
  bool too_long = false;
  std::chrono::steady_clock::time_point last_report{};
};

// libcurl's own size limit holds only where the server announces the size:
// an answer without one is counted here.
size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  if (bytes > transfer->options.max_bytes - transfer->received) {
    transfer->too_long = true;
    return 0;  // ends the transfer
  }
  size_t written = std::fwrite(data, 1, bytes, transfer->out);
  transfer->received += written;
  return written;
}

int OnProgress(void* data, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(data);
  const DownloadOptions& options = transfer->options;
  if (options.cancel && options.cancel->load()) return 1;  // ends the transfer
  // The count starts again with each answer a redirect leads to.
  if (received < transfer->this_answer)
    transfer->earlier_answers += static_cast<std::uint64_t>(transfer->this_answer);
  transfer->this_answer = received;
  if (transfer->earlier_answers + static_cast<std::uint64_t>(received) > options.max_bytes) {
    transfer->too_long = true;
    return 1;
  }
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

// Sets options one after the other up to the first that libcurl refuses: a
// transfer without all of them (the certificate check, the https-only rule,
// the size limit) must not run.
class CurlOptions {
 public:
  explicit CurlOptions(CURL* curl) : curl_(curl) {}
  template <typename Value>
  CurlOptions& Set(CURLoption option, Value value) {
    if (refused_ == CURLE_OK) refused_ = curl_easy_setopt(curl_, option, value);
    return *this;
  }
  CURLcode Refused() const { return refused_; }

 private:
  CURL* curl_;
  CURLcode refused_ = CURLE_OK;
};

std::string TooLong(std::uint64_t max_bytes) {
  return "the answer is larger than " + std::to_string(max_bytes) + " bytes";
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
  PartialDownloads* partial = options.partial_files;
  if (partial && !partial->Add(temp)) {
    close(fd);
    unlink(temp.c_str());
    return {false, true, "cancelled"};  // the process ends
  }
  FILE* out = fdopen(fd, "wb");
  if (!out) {
    close(fd);
    unlink(temp.c_str());
    if (partial) partial->Drop(temp);
    return {false, false, "no temporary file could be made beside " + file};
  }
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  CURLcode rc = CURLE_FAILED_INIT;
  long status = 0;
  char error[CURL_ERROR_SIZE] = "";
  Transfer transfer{options, out};
  if (curl) {
    CURL* c = curl.get();
    // An old copy kept by a caching proxy may be an old release.
    std::unique_ptr<curl_slist, ListDeleter> headers(
        curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"), "Pragma: no-cache"));
    CurlOptions set(c);
    set.Set(CURLOPT_ERRORBUFFER, error)
        // https only, the first address as much as a redirect (to plain http, say).
        .Set(CURLOPT_PROTOCOLS_STR, "https")
        .Set(CURLOPT_REDIR_PROTOCOLS_STR, "https")
        .Set(CURLOPT_URL, url.c_str())
        .Set(CURLOPT_WRITEFUNCTION, &OnData)
        .Set(CURLOPT_WRITEDATA, &transfer)
        // Refused at once where the server announces a larger answer.
        .Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes))
        .Set(CURLOPT_FOLLOWLOCATION, 1L)
        .Set(CURLOPT_MAXREDIRS, 10L)
        .Set(CURLOPT_SSL_VERIFYPEER, 1L)
        .Set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.ca_file.empty())
      set.Set(CURLOPT_CAINFO, options.ca_file.c_str()).Set(CURLOPT_CAPATH, static_cast<char*>(nullptr));
    set.Set(CURLOPT_FAILONERROR, 1L)
        .Set(CURLOPT_NOSIGNAL, 1L)
        .Set(CURLOPT_CONNECTTIMEOUT, 30L)
        // Neither a stalled or dripping server nor an endless one holds the
        // download for ever (the tool's own has no Cancel).
        .Set(CURLOPT_LOW_SPEED_LIMIT, options.low_speed_bytes)
        .Set(CURLOPT_LOW_SPEED_TIME, options.low_speed_seconds)
        .Set(CURLOPT_TIMEOUT, options.time_limit_seconds)
        .Set(CURLOPT_NOPROGRESS, 0L)
        .Set(CURLOPT_XFERINFOFUNCTION, &OnProgress)
        .Set(CURLOPT_XFERINFODATA, &transfer)
        .Set(CURLOPT_HTTPHEADER, headers.get());
    if (!headers || set.Refused() != CURLE_OK) {
      result.problem = std::string("libcurl refused a setting of the download: ") +
                       curl_easy_strerror(headers ? set.Refused() : CURLE_OUT_OF_MEMORY);
    } else {
      rc = curl_easy_perform(c);
      curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
      // Only a whole answer counts: not a 203, 204 or 206 that passed as success.
      if (rc == CURLE_OK && status != 200) result.problem = "the server answered " + std::to_string(status);
    }
  }
  // Executable before it takes its name, through its descriptor: the target
  // never exists without the mode, and no file that has come to lie under
  // that name since is changed.
  bool ready = rc != CURLE_OK || (std::fflush(out) == 0 && fchmod(fileno(out), 0755) == 0);
  bool written = fclose(out) == 0 && ready;
  if (!result.problem.empty() || rc == CURLE_FAILED_INIT) {
    if (result.problem.empty()) result.problem = "libcurl could not be started";
  } else if (rc == CURLE_FILESIZE_EXCEEDED || transfer.too_long) {
    result.problem = TooLong(options.max_bytes);
  } else if (rc == CURLE_ABORTED_BY_CALLBACK && options.cancel && options.cancel->load()) {
    result.cancelled = true;
    result.problem = "cancelled";
  } else if (rc == CURLE_HTTP_RETURNED_ERROR) {
    result.problem = "the server answered " + std::to_string(status);
  } else if (rc != CURLE_OK) {
    result.problem = *error ? error : curl_easy_strerror(rc);
  } else if (!written) {
    result.problem = "the file could not be written";
  }
  if (result.problem.empty()) {
    bool placed = false;
    auto put_in_place = [&] { placed = std::rename(temp.c_str(), file.c_str()) == 0; };
    // The process ends: the file went with the others.
    if (partial && !partial->Finish(temp, put_in_place)) return {false, true, "cancelled"};
    if (!partial) put_in_place();
    if (!placed) result.problem = "the file could not be put in place";
  }
  if (!result.problem.empty()) {
    unlink(temp.c_str());
    if (partial) partial->Drop(temp);
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace pulsator::posix
