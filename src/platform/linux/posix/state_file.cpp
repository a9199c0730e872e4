#include "platform/linux/posix/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/linux/posix/last_error.h"
#include "platform/linux/posix/settings_location.h"
#include "platform/linux/posix/unique_fd.h"

namespace pulsator::posix {
namespace {

namespace fs = std::filesystem;

std::error_code MakeStateFolders(const fs::path& folder) {
  std::error_code ec;
  if (folder.empty() || fs::is_directory(folder, ec)) return {};
  if (std::error_code parent = MakeStateFolders(folder.parent_path())) return parent;
  // What the program keeps about the user is the user's alone.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return LastError();
  return {};
}

std::error_code WriteText(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastError();
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::string StateFolderFor(const std::string& state_home, const std::string& home) {
  fs::path state = state_home;
  // A relative $XDG_STATE_HOME is invalid and ignored.
  if (!state.is_absolute()) state = fs::path(home) / ".local" / "state";
  if (!state.is_absolute()) return {};
  return (state / "pulsator").string();
}

std::string StateFolder() {
  const char* state_home = std::getenv("XDG_STATE_HOME");
  return StateFolderFor(state_home ? state_home : "", HomeFolder());
}

std::optional<std::string> ReadStateFile(const std::string& path, std::size_t max_size) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
  if (fd.get() < 0) return std::nullopt;
  struct stat status {};
  if (fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > max_size) return std::nullopt;
  }
}

std::error_code WriteStateFile(const std::string& path, std::string_view text) {
  const fs::path file(path);
  if (std::error_code ec = MakeStateFolders(file.parent_path())) return ec;
  // mkostemp makes the file exclusively, mode 0600 whatever the umask.
  std::string temporary = path + ".XXXXXX";
  UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) return LastError();
  std::error_code ec = WriteText(fd.get(), text);
  if (!ec && fsync(fd.get()) != 0) ec = LastError();
  if (std::error_code closed = fd.Close(); !ec) ec = closed;
  if (!ec && rename(temporary.c_str(), path.c_str()) != 0) ec = LastError();
  if (ec) unlink(temporary.c_str());
  return ec;
}

std::error_code RemoveStateFile(const std::string& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return LastError();
  return {};
}

}  // namespace pulsator::posix
