// The temporary files of the downloads under way. The process may end in the
// middle of one, at once and without waiting for the transfer's thread:
// RemoveAll() then deletes every one of them, and no download that is still
// running afterwards puts its file in place.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace pulsator::posix {

class PartialDownloads {
 public:
  // Takes a new temporary file on the list; false once the process ends
  // (the caller removes it and gives up).
  bool Add(const std::string& temp);
  // Off the list: the download removed its file itself.
  void Drop(const std::string& temp);
  // Takes the complete file off the list and runs `put_in_place` (which
  // renames it); false without running it once the process ends (the file
  // is gone then).
  bool Finish(const std::string& temp, const std::function<void()>& put_in_place);
  // Deletes every temporary file on the list and refuses new ones.
  void RemoveAll();

 private:
  std::mutex mutex_;
  std::set<std::string> files_;
  bool ending_ = false;
};

}  // namespace pulsator::posix
