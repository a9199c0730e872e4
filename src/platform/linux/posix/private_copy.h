// A file taken out of everybody else's reach before it is checked and used:
// a copy in a new folder beside it that only this user may enter (mode
// 0700), open for reading. What is checked through the copy is what is then
// put in place or run, however the original or its folder change meanwhile
// (another user's writable folder, a slow USB stick). Beside the original,
// so that it is on the same file system: the copy takes a file's place in
// one rename, and it runs where the original was allowed to run.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/system_signatures.h"

namespace pulsator::posix {

// The largest file taken: as large as a release file may be.
inline constexpr std::uint64_t kMaxPrivateCopyBytes = std::uint64_t{256} << 20;

class PrivateCopy {
 public:
  // None when the file is not a regular file of at most `max_bytes` that can
  // be read (a named pipe under its name is not waited for) or the folder
  // takes no new folder; `error` says why.
  static std::unique_ptr<PrivateCopy> Make(const std::string& path, std::uint64_t max_bytes,
                                           std::error_code& error);
  // Removes the copy (a program started from it runs on) unless it was moved
  // out, and the private folder.
  ~PrivateCopy();
  PrivateCopy(const PrivateCopy&) = delete;
  PrivateCopy& operator=(const PrivateCopy&) = delete;

  // Reads the copy from its start, for its checksum.
  system::ReadNext Reader() const;
  // Gives the copy `mode`, makes it last through a crash and puts it in
  // `target`'s place in one step (a link named `target` is replaced, not
  // followed).
  std::error_code MoveTo(const std::string& target, mode_t mode);
  // Runs the copy itself, through the open file: `words` are its arguments,
  // the first one its name.
  bool Start(std::vector<std::string> words, const std::string& working_directory) const;

 private:
  PrivateCopy() = default;

  int parent_fd_ = -1;  // the original's folder
  std::string folder_name_;
  int folder_fd_ = -1;
  std::string file_name_;
  int fd_ = -1;  // the copy, read-only: a file open for writing cannot run
  bool moved_ = false;
};

}  // namespace pulsator::posix
