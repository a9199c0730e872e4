#include "platform/x11/posix_file_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace pulsator::posix {
namespace {

std::error_code Errno() { return {errno, std::generic_category()}; }

// Closes the descriptor when it goes.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closing is the last chance for a delayed write error (NFS, say).
  std::error_code Close() {
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0 ? std::error_code{} : Errno();
  }

 private:
  int fd_;
};

std::error_code WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno();
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

portable::FileSteps::Target PosixFileSteps::Examine(const std::string& path, std::error_code& ec) {
  Target target{path};
  ec.clear();
  // Through a link the file it names changes, never the link itself.
  struct stat link_status {};
  if (lstat(path.c_str(), &link_status) == 0 && S_ISLNK(link_status.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) {
      target.path = resolved;
    } else if (errno != ENOENT) {
      ec = Errno();
      return target;
    }
  }
  struct stat status {};
  if (stat(target.path.c_str(), &status) != 0) {
    if (errno != ENOENT) ec = Errno();
    return target;
  }
  target.exists = true;
  // No write permission for anyone protects the file even from root, as
  // Windows' read-only attribute does.
  target.read_only = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                     access(target.path.c_str(), W_OK) != 0;
  return target;
}

std::optional<std::string> PosixFileSteps::Read(const std::string& path, std::error_code& ec) {
  ec.clear();
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno != ENOENT) ec = Errno();
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ec = Errno();
      return std::nullopt;
    }
    if (n == 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
}

std::error_code PosixFileSteps::Create(const std::string& path, const std::string& like) {
  mode_t mode = 0666;  // less the user's umask
  struct stat model {};
  if (!like.empty() && stat(like.c_str(), &model) == 0) mode = model.st_mode & 07777;
  Fd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (fd.get() < 0) return Errno();
  // The umask must not narrow the settings file's own permissions.
  if (!like.empty()) fchmod(fd.get(), mode);
  return fd.Close();
}

std::error_code PosixFileSteps::Write(const std::string& path, std::string_view data) {
  Fd fd(open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.get() < 0) return Errno();
  if (!data.empty()) {
    // posix_fallocate returns its error instead of setting errno. File
    // systems without it are let through: the write itself still reports a
    // full disk.
    int reserved = posix_fallocate(fd.get(), 0, static_cast<off_t>(data.size()));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
      return {reserved, std::generic_category()};
  }
  if (std::error_code ec = WriteAll(fd.get(), data)) return ec;
  if (fsync(fd.get()) != 0) return Errno();
  if (ftruncate(fd.get(), static_cast<off_t>(data.size())) != 0) return Errno();
  if (fsync(fd.get()) != 0) return Errno();
  return fd.Close();
}

std::error_code PosixFileSteps::Rename(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : Errno();
}

std::error_code PosixFileSteps::Remove(const std::string& path) {
  return unlink(path.c_str()) == 0 ? std::error_code{} : Errno();
}

std::error_code PosixFileSteps::SyncFolder(const std::string& folder) {
  Fd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return Errno();
  if (fsync(fd.get()) != 0) return Errno();
  return fd.Close();
}

}  // namespace pulsator::posix
