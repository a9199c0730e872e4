// The settings file: the keys of its one section, "Settings", read and
// written through the platform's profile strings.
#pragma once

#include <string>
#include <system_error>
#include <vector>

#include "platform/file_services.h"
#include "platform/profile_strings.h"
#include "settings/settings_schema.h"

namespace pulsator {

struct KeyWithFallback {
  std::string key;
  std::string fallback;
};

class SettingsFile {
 public:
  static constexpr const char* kSection = "Settings";

  SettingsFile(ProfileStrings& profile, FileServices& files, std::string path);
  const std::string& Path() const { return path_; }

  // The keys' values, blanks around them removed, at most 149 characters.
  // A key that is missing or empty reads as its fallback, and a non-empty
  // fallback is filled into the file (all of them in one write, in the order
  // given), so a first start leaves a complete file behind. A missing file is
  // created. The file is read once, and never waited on (a pipe is no
  // settings file). Never fails towards the caller: what cannot be read or
  // written reads as the fallbacks (Unreadable says why).
  std::vector<std::string> Read(const std::vector<KeyWithFallback>& keys);
  // Every key of the schema. Missing keys are filled in as start-up asks for
  // them: "DisabledLeft" first, then the schema's order; a file this read
  // creates gets exactly the schema's order.
  SettingValues ReadAll();
  // Why the last read found the file there but could not read it (no right
  // to, no plain file, far too large for settings); clear otherwise.
  std::error_code Unreadable() const { return unreadable_; }
  // Sets the keys in the order given, creating a missing file.
  std::error_code Write(const std::vector<ProfileEntry>& entries);

 private:
  ProfileStrings& profile_;
  FileServices& files_;
  std::string path_;
  std::error_code unreadable_;
};

// The path under which a settings file name is read and written: a name with
// a drive or a root stays as it is; a relative one is taken from the current
// directory when the file is there, otherwise left as it is.
std::string ResolveFilePath(FileServices& files, const std::string& file_name);

}  // namespace pulsator
