// A blocking download of one address into one file, with libcurl.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace pulsator::posix {

struct DownloadOptions {
  // The only certificate authority trusted for the server (the test builds'
  // own); empty: the system's.
  std::string ca_file;
  // Set from another thread to abandon the transfer.
  const std::atomic<bool>* cancel = nullptr;
  // Bytes received so far and the whole size (0 while unknown), from the
  // transfer's thread, at most a few times a second.
  std::function<void(std::uint64_t received, std::uint64_t total)> progress;
};

struct DownloadResult {
  bool ok = false;
  bool cancelled = false;
  std::string problem;  // for a failure, what went wrong, as a phrase
};

// The server's certificate and name are checked; a redirect is followed only
// to https; caching proxies are told to ask the server; for http(s) only a
// "200 OK" answer counts. The data goes to a temporary file beside the
// target, renamed over it only when complete, so after a failure the target
// is absent (or as it was).
DownloadResult Download(const std::string& url, const std::string& file,
                        const DownloadOptions& options);

// The same with the system's authorities, no progress and no cancelling.
bool DownloadToFile(const std::string& url, const std::string& file);

}  // namespace pulsator::posix
