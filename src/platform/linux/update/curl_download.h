// A blocking download of one address into one file, with libcurl.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/linux/update/partial_downloads.h"

namespace pulsator::posix {

struct DownloadOptions {
  // The largest answer taken: a longer one fails, as soon as the server
  // announces its size or the data has grown beyond it.
  std::uint64_t max_bytes = 0;
  // A server that sends less than `low_speed_bytes` a second on average over
  // `low_speed_seconds` (a stalled one, or one that drips) ends the transfer,
  // and so does one that takes longer than `time_limit_seconds` in all.
  long low_speed_bytes = 1024;
  long low_speed_seconds = 60;
  long time_limit_seconds = 3600;
  // The only certificate authority trusted for the server (the test builds'
  // own); empty: the system's.
  std::string ca_file;
  // Set from another thread to abandon the transfer.
  const std::atomic<bool>* cancel = nullptr;
  // Where the temporary file is listed while the transfer runs, so that an
  // ending process can remove it (none: not listed).
  PartialDownloads* partial_files = nullptr;
  // Bytes received so far and the whole size (0 while unknown), from the
  // transfer's thread, at most a few times a second.
  std::function<void(std::uint64_t received, std::uint64_t total)> progress;
};

struct DownloadResult {
  bool ok = false;
  bool cancelled = false;
  std::string problem;  // for a failure, what went wrong, as a phrase
};

// Only https is fetched: the address and any redirect. The server's
// certificate and name are checked; caching proxies are told to ask the
// server; only a "200 OK" answer counts, up to `max_bytes`, and every byte
// received counts against that limit, the bodies of redirects included. The
// data goes to a temporary file beside the target, made executable and
// renamed over it only when complete, so after a failure the target is
// absent (or as it was).
DownloadResult Download(const std::string& url, const std::string& file,
                        const DownloadOptions& options);

}  // namespace pulsator::posix
