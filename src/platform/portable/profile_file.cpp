#include "platform/portable/profile_file.h"

#include "platform/portable/file_replacement.h"

namespace pulsator::portable {

SectionValues ReadProfileStrings(const std::string& section, const std::vector<std::string>& keys,
                                 const std::string& path, FileSteps& files) {
  SectionValues read;
  auto text = files.Read(path, read.error);
  for (const std::string& key : keys)
    read.values.push_back(text ? ProfileValue(*text, section, key) : "");
  return read;
}

std::string ReadProfileString(const std::string& section, const std::string& key,
                              const std::string& path, FileSteps& files) {
  return ReadProfileStrings(section, {key}, path, files).values.at(0);
}

std::error_code WriteProfileStrings(const std::string& section,
                                    const std::vector<std::pair<std::string, std::string>>& entries,
                                    const std::string& path, FileSteps& files) {
  std::error_code ec;
  auto old = files.Read(path, ec);
  // A file that cannot be read cannot be rewritten without losing its lines.
  if (ec) return ec;
  return ReplaceFileContent(files, path, WithProfileValues(old.value_or(""), section, entries));
}

}  // namespace pulsator::portable
