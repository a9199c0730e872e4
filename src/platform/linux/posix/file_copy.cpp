#include "platform/linux/posix/file_copy.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/linux/posix/last_error.h"

namespace pulsator::posix {

std::error_code CopyAll(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LastError();
    if (got == 0) return {};
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return LastError();
      done += put;
    }
  }
}

std::error_code CopyToNewFile(const std::string& from, const std::string& to) {
  int source = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (source < 0) return LastError();
  struct stat st {};
  std::error_code error;
  if (fstat(source, &st) != 0) error = LastError();
  else if (!S_ISREG(st.st_mode)) error = std::make_error_code(std::errc::invalid_argument);
  std::string temporary = to + ".XXXXXX";
  int copy = error ? -1 : mkostemp(temporary.data(), O_CLOEXEC);
  if (!error && copy < 0) error = LastError();
  if (!error) {
    error = CopyAll(source, copy);
    if (!error && (fchmod(copy, st.st_mode & 07777) != 0 || fsync(copy) != 0)) error = LastError();
  }
  if (copy >= 0 && close(copy) != 0 && !error) error = LastError();
  close(source);
  if (!error && std::rename(temporary.c_str(), to.c_str()) != 0) error = LastError();
  if (error && copy >= 0) unlink(temporary.c_str());
  return error;
}

}  // namespace pulsator::posix
