#include "platform/linux/posix/posix_file_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/linux/posix/unique_fd.h"

namespace pulsator::posix {
namespace {

std::error_code Errno() { return {errno, std::generic_category()}; }

// A file made or opened for writing, held by its descriptor.
struct DescriptorFile : portable::FileSteps::OpenFile {
  DescriptorFile(const std::string& path, int descriptor) : OpenFile(path), fd(descriptor) {}
  UniqueFd fd;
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
  // Without waiting: a pipe opened for reading would wait for a writer.
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno != ENOENT) ec = Errno();
    return std::nullopt;
  }
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) {
    ec = Errno();
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    ec = portable::FileRefusal::NotAPlainFile;
    return std::nullopt;
  }
  if (static_cast<std::uintmax_t>(status.st_size) > portable::kMaxSettingsFileSize) {
    ec = portable::FileRefusal::TooLarge;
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
    // It may grow while it is read.
    if (text.size() > portable::kMaxSettingsFileSize) {
      ec = portable::FileRefusal::TooLarge;
      return std::nullopt;
    }
  }
}

portable::FileSteps::File PosixFileSteps::Create(const std::string& path, const std::string& like,
                                                 std::error_code& ec) {
  ec.clear();
  mode_t mode = 0666;  // less the user's umask
  struct stat model {};
  if (!like.empty() && stat(like.c_str(), &model) == 0) mode = model.st_mode & 07777;
  // O_EXCL makes nothing through a link: a link of that name, dangling or
  // not, fails the call.
  auto file = std::make_unique<DescriptorFile>(
      path, open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
  if (file->fd.get() < 0) {
    ec = Errno();
    return nullptr;
  }
  // The umask must not narrow the settings file's own permissions.
  if (!like.empty()) fchmod(file->fd.get(), mode);
  return file;
}

portable::FileSteps::File PosixFileSteps::Open(const std::string& path, std::error_code& ec) {
  ec.clear();
  auto file = std::make_unique<DescriptorFile>(
      path, open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
  if (file->fd.get() < 0) {
    ec = Errno();
    return nullptr;
  }
  struct stat status {};
  if (fstat(file->fd.get(), &status) != 0) {
    ec = Errno();
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    ec = portable::FileRefusal::NotAPlainFile;
    return nullptr;
  }
  return file;
}

std::error_code PosixFileSteps::Write(OpenFile& file, std::string_view data) {
  UniqueFd& fd = static_cast<DescriptorFile&>(file).fd;
  if (!data.empty()) {
    // posix_fallocate returns its error instead of setting errno. File
    // systems without it are let through: the write itself still reports a
    // full disk.
    int reserved = posix_fallocate(fd.get(), 0, static_cast<off_t>(data.size()));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
      return {reserved, std::generic_category()};
  }
  if (lseek(fd.get(), 0, SEEK_SET) != 0) return Errno();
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
  UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return Errno();
  if (fsync(fd.get()) != 0) return Errno();
  return fd.Close();
}

}  // namespace pulsator::posix
