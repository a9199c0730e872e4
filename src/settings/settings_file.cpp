#include "settings/settings_file.h"

#include <filesystem>
#include <utility>

namespace pulsator {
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

SettingsFile::SettingsFile(ProfileStrings& profile, FileServices& files, std::string path)
    : profile_(profile), files_(files), path_(std::move(path)) {}

std::vector<std::string> SettingsFile::Read(const std::vector<KeyWithFallback>& keys) {
  // A failed creation shows in the reads: each gives its fallback.
  if (!files_.FileExists(path_)) files_.CreateEmptyFile(path_);
  std::string path = ResolveFilePath(files_, path_);
  std::vector<std::string> names;
  for (const KeyWithFallback& k : keys) names.push_back(k.key);
  ProfileValues read = profile_.ReadProfileStrings(kSection, names, path);
  unreadable_ = read.error;
  std::vector<std::string> values;
  std::vector<ProfileEntry> missing;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const KeyWithFallback& k = keys[i];
    std::string value = TrimBlanks(read.values[i]);
    // Present but empty counts as missing.
    if (value.empty() && !k.fallback.empty()) {
      value = k.fallback;
      missing.emplace_back(k.key, k.fallback);
    }
    values.push_back(std::move(value));
  }
  // A file that cannot be written keeps its content; nobody is told. One
  // that could not be read is not written at all: its lines are unknown.
  if (!missing.empty() && !unreadable_) profile_.WriteProfileStrings(kSection, missing, path);
  return values;
}

SettingValues SettingsFile::ReadAll() {
  // Start-up asks first whether the left channel is off. A file that is
  // there already gets that key filled in first; a file made by this read
  // starts out empty and gets it where start-up asks again, after
  // "Minimized", which is the schema's order.
  std::vector<Setting> order;
  if (files_.FileExists(path_)) order.push_back(Setting::DisabledLeft);
  for (const SettingDefinition& entry : SettingsSchema())
    if (order.empty() || entry.id != order.front()) order.push_back(entry.id);
  std::vector<KeyWithFallback> keys;
  for (Setting s : order) keys.push_back({DefinitionOf(s).key, DefinitionOf(s).fallback});
  std::vector<std::string> read = Read(keys);
  SettingValues values;
  for (std::size_t i = 0; i < read.size(); ++i) values[order[i]] = std::move(read[i]);
  return values;
}

std::error_code SettingsFile::Write(const std::vector<ProfileEntry>& entries) {
  // Where the file cannot be made, the write below says why.
  if (!files_.FileExists(path_)) files_.CreateEmptyFile(path_);
  return profile_.WriteProfileStrings(kSection, entries, ResolveFilePath(files_, path_));
}

std::string ResolveFilePath(FileServices& files, const std::string& file_name) {
  // Drive-qualified and rooted names are complete already.
  if (file_name.find(':') != std::string::npos) return file_name;
  if (std::filesystem::path(file_name).has_root_directory()) return file_name;
  std::string dir = files.CurrentDirectory();
  if (!EndsWithSeparator(dir)) dir += static_cast<char>(std::filesystem::path::preferred_separator);
  std::string combined = dir + file_name;
  if (files.FileExists(combined)) return combined;
  return file_name;
}

}  // namespace pulsator
