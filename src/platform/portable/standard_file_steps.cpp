#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/portable/file_steps.h"

namespace pulsator::portable {
namespace fs = std::filesystem;

namespace {

std::error_code LastError(int fallback) {
  return {errno ? errno : fallback, std::generic_category()};
}

class StreamFile : public FileSteps::OpenFile {
 public:
  StreamFile(const std::string& path, std::ios::openmode mode)
      : OpenFile(path), stream(path, mode | std::ios::binary) {}
  std::fstream stream;
};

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
  fs::file_status status = fs::status(path, ec);
  if (ec == std::errc::no_such_file_or_directory || (!ec && !fs::exists(status))) {
    ec.clear();
    return std::nullopt;
  }
  if (ec) return std::nullopt;
  // Opening a pipe would wait for a writer.
  if (!fs::is_regular_file(status)) {
    ec = FileRefusal::NotAPlainFile;
    return std::nullopt;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ec = LastError(EACCES);
    return std::nullopt;
  }
  if (fs::file_size(path, ec) > kMaxSettingsFileSize && !ec) {
    ec = FileRefusal::TooLarge;
    return std::nullopt;
  }
  if (ec) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer), in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // It may grow while it is read.
    if (text.size() > kMaxSettingsFileSize) {
      ec = FileRefusal::TooLarge;
      return std::nullopt;
    }
  }
  if (in.bad()) {
    ec = LastError(EIO);
    return std::nullopt;
  }
  return text;
}

FileSteps::File StandardFileSteps::Create(const std::string& path, const std::string& like,
                                          std::error_code& ec) {
  ec.clear();
  // Whatever has the name, a dangling link too, stays as it is.
  if (fs::exists(fs::symlink_status(path, ec))) {
    ec = std::make_error_code(std::errc::file_exists);
    return nullptr;
  }
  ec.clear();
  errno = 0;
  auto file = std::make_unique<StreamFile>(path, std::ios::in | std::ios::out | std::ios::trunc);
  if (!file->stream) {
    ec = LastError(EACCES);
    return nullptr;
  }
  std::error_code ignored;
  if (!like.empty()) fs::permissions(path, fs::status(like, ignored).permissions(), ignored);
  return file;
}

FileSteps::File StandardFileSteps::Open(const std::string& path, std::error_code& ec) {
  ec.clear();
  fs::file_status status = fs::symlink_status(path, ec);
  if (ec) return nullptr;
  if (!fs::is_regular_file(status)) {
    ec = FileRefusal::NotAPlainFile;
    return nullptr;
  }
  errno = 0;
  // In and out: the file is opened as it is, not emptied first.
  auto file = std::make_unique<StreamFile>(path, std::ios::in | std::ios::out);
  if (!file->stream) {
    ec = LastError(EACCES);
    return nullptr;
  }
  return file;
}

std::error_code StandardFileSteps::Write(OpenFile& file, std::string_view data) {
  std::fstream& out = static_cast<StreamFile&>(file).stream;
  errno = 0;
  out.seekp(0);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  out.flush();
  if (!out) return LastError(EIO);
  out.close();
  // The library has no way to cut an open file; the name is the file just written.
  std::error_code ec;
  fs::resize_file(file.Path(), data.size(), ec);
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
