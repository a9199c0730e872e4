// The blocking download of one address into one file, with its progress and
// a way to abandon it: what Win32Platform::DownloadToFile, the background
// downloads of the program and the updater's progress window run.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace pulsator::win32 {

struct FetchControl {
  // The largest answer taken: a longer one fails, as soon as the server
  // announces its size or the data has grown beyond it.
  std::uint64_t max_bytes = 0;
  // A server silent for `low_speed_seconds`, or sending less than
  // `low_speed_bytes` a second on average over that time, ends the transfer,
  // and so does one that takes longer than `time_limit_seconds` in all.
  std::uint32_t low_speed_bytes = 1024;
  std::uint32_t low_speed_seconds = 60;
  std::uint32_t time_limit_seconds = 3600;
  // Set from another thread to abandon the transfer (seen between reads and
  // as the server answers).
  const std::atomic<bool>* cancel = nullptr;
  // Bytes received so far and the whole size (0 while unknown).
  std::function<void(std::uint64_t received, std::uint64_t total)> progress;
};

struct FetchResult {
  bool ok = false;
  bool cancelled = false;
  std::string problem;  // for a failure, what went wrong, as a phrase
};

// An http or https address goes to the server every time, through WinINet:
// the local cache is neither read nor written, caching proxies are told not
// to answer, the server's certificate is checked by the system, a redirect
// is followed only when it does not lead from https to another scheme, and
// only a complete "200 OK" answer of at most `control.max_bytes` counts. A file
// address ("file:///C:/...") is a copy of the file; no other address works.
// After a failure the file is absent. While the transfer runs the target is
// left alone; its data lies in a temporary file beside it, which goes with
// the process however that ends.
FetchResult DownloadFile(const std::string& url, const std::string& file, const FetchControl& control);

}  // namespace pulsator::win32
