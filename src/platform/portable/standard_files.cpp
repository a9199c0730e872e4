#include "platform/portable/standard_files.h"

#include <filesystem>
#include <fstream>

namespace pulsator::portable {

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool CreateEmptyFile(const std::string& path, FileSteps& steps) {
  // Never through a link, never waiting: a new file, or a plain file of
  // that name emptied.
  std::error_code ec;
  FileSteps::File file = steps.Create(path, "", ec);
  if (!file && ec == std::errc::file_exists) file = steps.Open(path, ec);
  return file && !steps.Write(*file, "");
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content(limit + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  if (in.bad() || static_cast<std::size_t>(in.gcount()) > limit) return std::nullopt;
  content.resize(static_cast<std::size_t>(in.gcount()));
  return content;
}

bool RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);  // no error when it was not there
  return !ec;
}

}  // namespace pulsator::portable
