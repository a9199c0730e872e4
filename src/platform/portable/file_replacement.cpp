#include "platform/portable/file_replacement.h"

#include <atomic>
#include <chrono>
#include <filesystem>

namespace pulsator::portable {
namespace {

// A name beside the file that no other write uses.
std::string TemporaryNameBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  return (dir / ("." + target.filename().string() + ".tmp" + std::to_string(stamp) + "-" +
                 std::to_string(counter++)))
      .string();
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

  std::filesystem::path target_path(target.path);
  std::string temp = TemporaryNameBeside(target_path);
  ec = steps.Create(temp, target.exists ? target.path : "");
  if (ec) {
    // The folder refuses new files; the file itself may still take the text.
    if (NoRightToCreate(ec) && target.exists) return steps.Write(target.path, text);
    return ec;
  }
  ec = steps.Write(temp, text);
  if (!ec) ec = steps.Rename(temp, target.path);
  if (ec) {
    steps.Remove(temp);
    return ec;
  }
  // The new file is complete and in place; a folder that cannot be flushed
  // only leaves the rename's lasting through a crash to the system.
  steps.SyncFolder(target_path.has_parent_path() ? target_path.parent_path().string() : ".");
  return {};
}

}  // namespace pulsator::portable
