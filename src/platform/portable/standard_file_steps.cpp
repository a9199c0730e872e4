#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/portable/file_steps.h"

namespace pulsator::portable {
namespace fs = std::filesystem;

namespace {

std::error_code LastError(int fallback) {
  return {errno ? errno : fallback, std::generic_category()};
}

}  // namespace

StandardFileSteps& StandardFiles() {
  static StandardFileSteps steps;
  return steps;
}

FileSteps::Target StandardFileSteps::Examine(const std::string& path, std::error_code& ec) {
  Target target{path};
  ec.clear();
  // Through a link the file it names changes, never the link itself.
  if (fs::is_symlink(path, ec)) {
    target.path = fs::weakly_canonical(path, ec).string();
    if (ec) return target;
  }
  ec.clear();
  fs::file_status status = fs::status(target.path, ec);
  if (ec == std::errc::no_such_file_or_directory || (!ec && !fs::exists(status))) {
    ec.clear();
    return target;
  }
  if (ec) return target;
  target.exists = true;
  constexpr fs::perms kAnyWrite =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  target.read_only = (status.permissions() & kAnyWrite) == fs::perms::none;
  return target;
}

std::optional<std::string> StandardFileSteps::Read(const std::string& path, std::error_code& ec) {
  ec.clear();
  if (!fs::exists(path, ec)) return std::nullopt;
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ec = LastError(EACCES);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::error_code StandardFileSteps::Create(const std::string& path, const std::string& like) {
  std::error_code ec;
  if (fs::exists(path, ec)) return std::make_error_code(std::errc::file_exists);
  errno = 0;
  {
    std::ofstream out(path, std::ios::binary);
    if (!out) return LastError(EACCES);
  }
  if (!like.empty()) fs::permissions(path, fs::status(like, ec).permissions(), ec);
  return {};
}

std::error_code StandardFileSteps::Write(const std::string& path, std::string_view data) {
  errno = 0;
  {
    // In and out: the file is opened as it is, not emptied first.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) return LastError(EACCES);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.flush();
    if (!out) return LastError(EIO);
  }
  std::error_code ec;
  fs::resize_file(path, data.size(), ec);
  return ec;
}

std::error_code StandardFileSteps::Rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return ec;
}

std::error_code StandardFileSteps::Remove(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  return ec;
}

std::error_code StandardFileSteps::SyncFolder(const std::string&) { return {}; }

}  // namespace pulsator::portable
