// The settings file's profile strings on the portable profile-file code, for
// systems without a profile-string service of their own (Linux), over the
// system's file steps.
#pragma once

#include "platform/portable/file_steps.h"
#include "platform/portable/profile_file.h"
#include "platform/profile_strings.h"

namespace pulsator::portable {

class PortableProfileStrings final : public ProfileStrings {
 public:
  explicit PortableProfileStrings(FileSteps& steps) : steps_(steps) {}

  ProfileValues ReadProfileStrings(const std::string& section, const std::vector<std::string>& keys,
                                   const std::string& path) override {
    SectionValues read = portable::ReadProfileStrings(section, keys, path, steps_);
    return {std::move(read.values), read.error};
  }
  std::error_code WriteProfileStrings(const std::string& section,
                                      const std::vector<ProfileEntry>& entries,
                                      const std::string& path) override {
    return portable::WriteProfileStrings(section, entries, path, steps_);
  }

 private:
  FileSteps& steps_;
};

}  // namespace pulsator::portable
