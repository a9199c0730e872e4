#include "platform/portable/file_replacement.h"

#include <atomic>
#include <chrono>
#include <string>

namespace pulsator::portable {
namespace {

// Paths are split by hand: they are UTF-8, which a path of the standard
// library would take for the system's narrow code page on Windows.
struct PathParts {
  std::string folder;  // with its separator, or "" for the current folder
  std::string name;
};

PathParts SplitPath(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string FolderOf(const std::string& path) {
  std::string folder = SplitPath(path).folder;
  if (folder.empty()) return ".";
  // "/" and "C:\" are folders themselves; elsewhere the separator goes.
  if (folder.size() > 1 && folder[folder.size() - 2] != ':') folder.pop_back();
  return folder;
}

// A name beside the file that no other write uses.
std::string TemporaryNameBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  PathParts split = SplitPath(target);
  return split.folder + "." + split.name + ".tmp" + std::to_string(stamp) + "-" +
         std::to_string(counter++);
}

bool NoRightToCreate(std::error_code ec) {
  return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
}

}  // namespace

std::error_code ReplaceFileContent(FileSteps& steps, const std::string& path,
                                   const std::string& text) {
  std::error_code ec;
  FileSteps::Target target = steps.Examine(path, ec);
  if (ec) return ec;
  // Renaming over a read-only file would get round its protection.
  if (target.read_only) return std::make_error_code(std::errc::permission_denied);

  std::string temp = TemporaryNameBeside(target.path);
  FileSteps::File fresh = steps.Create(temp, target.exists ? target.path : "", ec);
  if (ec) {
    // The folder refuses new files; the file itself may still take the text.
    if (!NoRightToCreate(ec) || !target.exists) return ec;
    FileSteps::File in_place = steps.Open(target.path, ec);
    return ec ? ec : steps.Write(*in_place, text);
  }
  ec = steps.Write(*fresh, text);
  fresh.reset();  // closed before it moves: some systems move no open file
  if (!ec) ec = steps.Rename(temp, target.path);
  if (ec) {
    steps.Remove(temp);
    return ec;
  }
  // The new file is complete and in place; a folder that cannot be flushed
  // only leaves the rename's lasting through a crash to the system.
  steps.SyncFolder(FolderOf(target.path));
  return {};
}

}  // namespace pulsator::portable
