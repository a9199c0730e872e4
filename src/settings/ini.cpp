#include "settings/ini.h"

#include <exception>
#include <filesystem>

namespace pulsator::Ini {
namespace {

std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

bool EndsWithSeparator(const std::string& dir) {
  return !dir.empty() && (dir.back() == '\\' || dir.back() == '/');
}

}  // namespace

std::string ReadIniValue(Platform& platform, const std::string& Section, const std::string& Key,
                         const std::string& FileName, const std::string& Default,
                         bool CreateMissing) {
  // Whatever goes wrong in here, the caller gets the default.
  try {
    if (!platform.FileExists(FileName)) {
      // Only the file: its keys come with the later reads.
      if (CreateMissing) CreateEmptyFile(platform, FileName);
      return Default;
    }
    std::string path = ResolveFilePath(platform, FileName);
    // The platform reads at most 149 characters, up to the first NUL.
    std::string value = TrimBlanks(platform.GetProfileString(Section, Key, path));
    if (!value.empty()) return value;
    if (Default.empty()) return "";
    // Present but empty counts as missing: the default is filled in.
    if (CreateMissing) WriteIniValue(platform, Section, Key, Default, path, CreateMissing);
  } catch (const std::exception&) {
  }
  return Default;
}

void WriteIniValue(Platform& platform, const std::string& Section, const std::string& Key,
                   const std::string& Value, const std::string& FileName, bool CreateMissing) {
  try {
    if (!platform.FileExists(FileName)) {
      if (!CreateMissing) return;
      CreateEmptyFile(platform, FileName);
    }
    // A refused write leaves the file as it was; nobody is told.
    platform.WriteProfileString(Section, Key, Value, ResolveFilePath(platform, FileName));
  } catch (const std::exception&) {
  }
}

std::string ResolveFilePath(Platform& platform, const std::string& FileName) {
  // Drive-qualified and rooted names are complete already.
  if (FileName.find(':') != std::string::npos) return FileName;
  if (std::filesystem::path(FileName).has_root_directory()) return FileName;
  std::string dir = platform.CurrentDirectory();
  if (!EndsWithSeparator(dir)) dir += static_cast<char>(std::filesystem::path::preferred_separator);
  std::string combined = dir + FileName;
  if (platform.FileExists(combined)) return combined;
  return FileName;
}

void CreateEmptyFile(Platform& platform, const std::string& FileName) {
  try {
    platform.CreateEmptyFile(FileName);
  } catch (const std::exception&) {
  }
}

}  // namespace pulsator::Ini
