#include "platform/linux/posix/private_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/linux/posix/file_copy.h"
#include "platform/linux/posix/last_error.h"
#include "platform/linux/posix/posix_process.h"
#include "platform/linux/posix/unique_fd.h"

namespace pulsator::posix {

std::unique_ptr<PrivateCopy> PrivateCopy::Make(const std::string& path, std::uint64_t max_bytes,
                                               std::error_code& error) {
  error.clear();
  const std::filesystem::path file(path);
  std::string name = file.filename().string();
  std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";

  // Refused before anything is copied: a pipe, a device, a huge (even sparse) file.
  UniqueFd original = OpenRegularFile(path, max_bytes, error);
  if (error) return nullptr;
  std::unique_ptr<PrivateCopy> copy(new PrivateCopy);
  copy->file_name_ = name;
  copy->parent_fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string pattern = folder + "/." + name + ".XXXXXX";
  if (copy->parent_fd_ < 0 || !mkdtemp(pattern.data())) {
    error = LastError();
    return nullptr;
  }
  copy->folder_name_ = pattern.substr(pattern.find_last_of('/') + 1);
  // Opened anew by name: it must still be the folder mkdtemp made, ours alone.
  copy->folder_fd_ = openat(copy->parent_fd_, copy->folder_name_.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat folder_st {};
  if (copy->folder_fd_ < 0 || fstat(copy->folder_fd_, &folder_st) != 0) {
    error = LastError();
    return nullptr;
  }
  if (folder_st.st_uid != geteuid() || (folder_st.st_mode & 077) != 0) {
    error = std::make_error_code(std::errc::permission_denied);
    return nullptr;
  }
  {
    UniqueFd written(openat(copy->folder_fd_, name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (written.get() < 0 || (error = CopyAll(original.get(), written.get(), max_bytes))) {
      if (!error) error = LastError();
      return nullptr;
    }
    if (close(written.release()) != 0) {
      error = LastError();
      return nullptr;
    }
  }
  copy->fd_ = openat(copy->folder_fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (copy->fd_ < 0) {
    error = LastError();
    return nullptr;
  }
  return copy;
}

PrivateCopy::~PrivateCopy() {
  if (fd_ >= 0) close(fd_);
  if (folder_fd_ >= 0) {
    if (!moved_) unlinkat(folder_fd_, file_name_.c_str(), 0);
    close(folder_fd_);
  }
  if (parent_fd_ >= 0) {
    if (!folder_name_.empty()) unlinkat(parent_fd_, folder_name_.c_str(), AT_REMOVEDIR);
    close(parent_fd_);
  }
}

system::ReadNext PrivateCopy::Reader() const {
  return [fd = fd_, offset = off_t{0}](unsigned char* buffer, std::size_t size) mutable
             -> std::optional<std::size_t> {
    for (;;) {
      ssize_t got = pread(fd, buffer, size, offset);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return std::nullopt;
      offset += got;
      return static_cast<std::size_t>(got);
    }
  };
}

std::error_code PrivateCopy::MoveTo(const std::string& target, mode_t mode) {
  if (fchmod(fd_, mode & 07777) != 0 || fsync(fd_) != 0) return LastError();
  // rename() swaps the name over in one step: the old file or the new one.
  if (renameat(folder_fd_, file_name_.c_str(), AT_FDCWD, target.c_str()) != 0) return LastError();
  moved_ = true;
  fsync(parent_fd_);
  return {};
}

bool PrivateCopy::Start(std::vector<std::string> words, const std::string& working_directory) const {
  return Spawn({fd_, {}}, std::move(words), working_directory);
}

}  // namespace pulsator::posix
