#include "platform/portable/file_replacement.h"
#include "platform/portable/profile_text.h"
#include "platform/win32/files/profile_encoding.h"
#include "platform/win32/files/profile_files.h"
#include "platform/win32/win32_platform.h"

namespace pulsator::win32 {

ProfileValues ReadProfileFile(const std::string& section, const std::vector<std::string>& keys,
                              const std::string& path, portable::FileSteps& files) {
  ProfileValues read;
  std::optional<std::string> bytes = files.Read(path, read.error);
  ProfileFileText file = DecodeProfileFile(bytes.value_or(""));
  std::string file_section = ToFileText(section, file.encoding);
  for (const std::string& key : keys) {
    std::string value =
        portable::ProfileValue(file.text, file_section, ToFileText(key, file.encoding));
    read.values.push_back(FromFileText(value, file.encoding));
  }
  return read;
}

std::error_code WriteProfileFile(const std::string& section, const std::vector<ProfileEntry>& entries,
                                 const std::string& path, portable::FileSteps& files) {
  std::error_code ec;
  std::optional<std::string> bytes = files.Read(path, ec);
  // A file that cannot be read cannot be rewritten without losing its lines.
  if (ec) return ec;
  ProfileFileText file = DecodeProfileFile(bytes.value_or(""));
  std::vector<ProfileEntry> converted;
  for (const auto& [key, value] : entries)
    converted.emplace_back(ToFileText(key, file.encoding), ToFileText(value, file.encoding));
  file.text = portable::WithProfileValues(file.text, ToFileText(section, file.encoding), converted,
                                          "\r\n");
  return portable::ReplaceFileContent(files, path, EncodeProfileFile(file));
}

ProfileValues Win32Platform::ReadProfileStrings(const std::string& section,
                                                const std::vector<std::string>& keys,
                                                const std::string& path) {
  return ReadProfileFile(section, keys, path, files_);
}

std::error_code Win32Platform::WriteProfileStrings(const std::string& section,
                                                   const std::vector<ProfileEntry>& entries,
                                                   const std::string& path) {
  return WriteProfileFile(section, entries, path, files_);
}

}  // namespace pulsator::win32
