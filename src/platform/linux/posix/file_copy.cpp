#include "platform/linux/posix/file_copy.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/linux/posix/last_error.h"

namespace pulsator::posix {

UniqueFd OpenRegularFile(const std::string& path, std::uint64_t max_bytes, std::error_code& error) {
  error.clear();
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st {};
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
    error = LastError();
    return UniqueFd(-1);
  }
  if (!S_ISREG(st.st_mode)) error = std::make_error_code(std::errc::invalid_argument);
  else if (static_cast<std::uint64_t>(st.st_size) > max_bytes)
    error = std::make_error_code(std::errc::file_too_large);
  if (error) return UniqueFd(-1);
  return fd;
}

std::error_code CopyAll(int from, int to, std::uint64_t max_bytes) {
  char buffer[65536];
  for (std::uint64_t copied = 0;;) {
    ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LastError();
    if (got == 0) return {};
    copied += static_cast<std::uint64_t>(got);
    if (copied > max_bytes) return std::make_error_code(std::errc::file_too_large);
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return LastError();
      done += put;
    }
  }
}

std::error_code CopyToNewFile(const std::string& from, const std::string& to, std::uint64_t max_bytes) {
  std::error_code error;
  UniqueFd source = OpenRegularFile(from, max_bytes, error);
  if (error) return error;
  struct stat st {};
  if (fstat(source.get(), &st) != 0) return LastError();
  std::string temporary = to + ".XXXXXX";
  int copy = mkostemp(temporary.data(), O_CLOEXEC);
  if (copy < 0) error = LastError();
  if (!error) {
    error = CopyAll(source.get(), copy, max_bytes);
    if (!error && (fchmod(copy, st.st_mode & 07777) != 0 || fsync(copy) != 0)) error = LastError();
  }
  if (copy >= 0 && close(copy) != 0 && !error) error = LastError();
  if (!error && std::rename(temporary.c_str(), to.c_str()) != 0) error = LastError();
  if (error && copy >= 0) unlink(temporary.c_str());
  return error;
}

}  // namespace pulsator::posix
