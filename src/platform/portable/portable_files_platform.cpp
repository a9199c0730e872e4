#include "platform/portable/portable_files_platform.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/portable/profile_file.h"

namespace pulsator::portable {

std::string PortableFilesPlatform::Resolve(const std::string& path) {
  std::filesystem::path p(path);
  std::string base = CurrentDirectory();
  if (p.is_absolute() || base.empty()) return path;
  return (std::filesystem::path(base) / p).string();
}

ProfileValues PortableFilesPlatform::ReadProfileStrings(const std::string& section,
                                                        const std::vector<std::string>& keys,
                                                        const std::string& path) {
  SectionValues read = portable::ReadProfileStrings(section, keys, Resolve(path), Files());
  return {std::move(read.values), read.error};
}

std::error_code PortableFilesPlatform::WriteProfileStrings(const std::string& section,
                                                           const std::vector<ProfileEntry>& entries,
                                                           const std::string& path) {
  return portable::WriteProfileStrings(section, entries, Resolve(path), Files());
}

bool PortableFilesPlatform::FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(Resolve(path), ec);
}

bool PortableFilesPlatform::CreateEmptyFile(const std::string& path) {
  // Never through a link, never waiting: a new file, or a plain file of
  // that name emptied.
  std::error_code ec;
  FileSteps::File file = Files().Create(Resolve(path), "", ec);
  if (!file && ec == std::errc::file_exists) file = Files().Open(Resolve(path), ec);
  return file && !Files().Write(*file, "");
}

std::optional<std::string> PortableFilesPlatform::ReadSmallFile(const std::string& path,
                                                                std::size_t limit) {
  std::ifstream in(Resolve(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string content(limit + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  if (in.bad() || static_cast<std::size_t>(in.gcount()) > limit) return std::nullopt;
  content.resize(static_cast<std::size_t>(in.gcount()));
  return content;
}

bool PortableFilesPlatform::RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(Resolve(path), ec);  // no error when it was not there
  return !ec;
}

}  // namespace pulsator::portable
