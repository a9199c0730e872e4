#include "platform/linux/update/partial_downloads.h"

#include <unistd.h>

namespace pulsator::posix {

bool PartialDownloads::Add(const std::string& temp) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ending_) return false;
  files_.insert(temp);
  return true;
}

void PartialDownloads::Drop(const std::string& temp) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.erase(temp);
}

bool PartialDownloads::Finish(const std::string& temp, const std::function<void()>& put_in_place) {
  // Under the lock: the file is put in place or removed by RemoveAll, never both.
  std::lock_guard<std::mutex> lock(mutex_);
  if (ending_) return false;
  files_.erase(temp);
  put_in_place();
  return true;
}

void PartialDownloads::RemoveAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  ending_ = true;
  for (const std::string& temp : files_) unlink(temp.c_str());
  files_.clear();
}

}  // namespace pulsator::posix
