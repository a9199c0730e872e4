// Downloads on threads of their own, whose progress and outcome arrive on
// the thread of the Qt event loop, so the loop (the window, the click ticks)
// never waits for the network.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/update/curl_download.h"

namespace pulsator::qt {

class QtDownloads {
 public:
  // `ca_file`: the only authority trusted for the servers; empty: the system's.
  explicit QtDownloads(std::string ca_file);
  // Abandons the transfers still running and waits for their threads.
  ~QtDownloads();
  QtDownloads(const QtDownloads&) = delete;
  QtDownloads& operator=(const QtDownloads&) = delete;

  using Done = std::function<void(const posix::DownloadResult& result)>;
  using Progress = std::function<void(std::uint64_t received, std::uint64_t total)>;
  // Starts fetching `url` into `file`; `done` (and `progress`) run on the
  // event loop's thread.
  void Start(const std::string& url, const std::string& file, std::uint64_t max_bytes, Done done,
             Progress progress = nullptr);
  // Abandons every running transfer; each ends as cancelled.
  void CancelAll() { cancel_ = true; }
  // For a process that ends now, without waiting for the transfers: their
  // temporary files are deleted at once and none is put in place later.
  void AbandonForExit() {
    cancel_ = true;
    partial_files_.RemoveAll();
  }

 private:
  std::string ca_file_;
  std::atomic<bool> cancel_{false};
  posix::PartialDownloads partial_files_;
  // Gone only after the threads: they deliver through its thread's loop.
  std::unique_ptr<QObject> context_;
  std::vector<std::thread> threads_;
};

}  // namespace pulsator::qt
