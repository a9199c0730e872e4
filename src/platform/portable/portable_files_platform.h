// The settings-file and file services written on the C++ standard library,
// shared by the back ends whose system has no profile-string service (Linux
// and the scripted platform). Relative names are taken from CurrentDirectory().
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/portable/file_steps.h"

namespace pulsator::portable {

class PortableFilesPlatform : public Platform {
 public:
  ProfileValues ReadProfileStrings(const std::string& section, const std::vector<std::string>& keys,
                                   const std::string& path) override;
  std::error_code WriteProfileStrings(const std::string& section,
                                      const std::vector<ProfileEntry>& entries,
                                      const std::string& path) override;
  bool FileExists(const std::string& path) override;
  bool CreateEmptyFile(const std::string& path) override;
  std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) override;
  bool RemoveFile(const std::string& path) override;

 protected:
  // `path` taken from the current directory unless it is absolute.
  std::string Resolve(const std::string& path);
  // The system's file operations under the settings file's writes.
  virtual FileSteps& Files() { return StandardFiles(); }
};

}  // namespace pulsator::portable
