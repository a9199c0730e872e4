// Downloads on threads of their own for the program's update: each one's end
// is posted as a message to a window of the user-interface thread, whose
// procedure hands it to Finished(), so the outcome is dealt with there (by
// whichever loop runs, modal ones included) and the loop never waits.
#pragma once

#include "platform/win32/windows_api.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace pulsator::win32 {

class BackgroundDownloads {
 public:
  // The end of each download is posted to `window` as `message`, with its
  // number as the WPARAM.
  BackgroundDownloads(HWND window, UINT message) : window_(window), message_(message) {}
  // Abandons what still runs and waits for the threads.
  ~BackgroundDownloads();
  BackgroundDownloads(const BackgroundDownloads&) = delete;
  BackgroundDownloads& operator=(const BackgroundDownloads&) = delete;

  void Start(const std::string& url, const std::string& file, std::uint64_t max_bytes,
             std::function<void(bool ok)> done);
  // On the window's thread, for the posted message: runs the download's `done`.
  void Finished(WPARAM number);

 private:
  struct Running {
    std::thread thread;
    std::function<void(bool)> done;
    std::shared_ptr<std::atomic<bool>> ok = std::make_shared<std::atomic<bool>>(false);
  };
  HWND window_;
  UINT message_;
  std::atomic<bool> cancel_{false};
  WPARAM next_ = 1;
  std::map<WPARAM, Running> running_;
};

}  // namespace pulsator::win32
