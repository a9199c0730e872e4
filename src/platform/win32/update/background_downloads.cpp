#include "platform/win32/update/background_downloads.h"

#include "platform/win32/update/web_download.h"

namespace pulsator::win32 {

BackgroundDownloads::~BackgroundDownloads() {
  cancel_ = true;
  for (auto& [number, download] : running_) download.thread.join();
}

void BackgroundDownloads::Start(const std::string& url, const std::string& file, std::uint64_t max_bytes,
                                std::function<void(bool ok)> done) {
  WPARAM number = next_++;
  Running& download = running_[number];
  download.done = std::move(done);
  download.thread = std::thread([this, url, file, max_bytes, number, ok = download.ok] {
    FetchControl control;
    control.cancel = &cancel_;
    control.max_bytes = max_bytes;
    *ok = DownloadFile(url, file, control).ok;
    PostMessageW(window_, message_, number, 0);
  });
}

void BackgroundDownloads::Finished(WPARAM number) {
  auto it = running_.find(number);
  if (it == running_.end()) return;
  it->second.thread.join();
  std::function<void(bool)> done = std::move(it->second.done);
  bool ok = *it->second.ok;
  running_.erase(it);
  if (done) done(ok);
}

}  // namespace pulsator::win32
