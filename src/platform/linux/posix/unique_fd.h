// A POSIX file descriptor owned by one object: closed when it goes, unless
// given away.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace pulsator::posix {

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  // Closing is the last chance for a delayed write error (NFS, say).
  std::error_code Close() {
    int fd = std::exchange(fd_, -1);
    return close(fd) == 0 ? std::error_code{} : std::error_code{errno, std::generic_category()};
  }

 private:
  int fd_;
};

}  // namespace pulsator::posix
