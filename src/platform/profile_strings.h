// The settings file as profile strings: "key=value" lines in sections.
#pragma once

#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace pulsator {

// One "key=value" of a settings-file section.
using ProfileEntry = std::pair<std::string, std::string>;

// What one reading of a settings-file section gave.
struct ProfileValues {
  std::vector<std::string> values;  // one per key asked
  std::error_code error;            // the file is there but was not read
};

class ProfileStrings {
 public:
  // The values of the keys in section, each at most 149 characters and
  // empty when missing, from one reading of the file. A file that is there
  // but cannot be read (no right to, no plain file, far too large for
  // settings) reads as empty, with the error saying why; a missing one is no
  // error. Never waits for a writer.
  virtual ProfileValues ReadProfileStrings(const std::string& section,
                                           const std::vector<std::string>& keys,
                                           const std::string& path) = 0;
  // One key's value.
  std::string ReadProfileString(const std::string& section, const std::string& key,
                                const std::string& path) {
    return ReadProfileStrings(section, {key}, path).values.at(0);
  }
  // Sets each key (replacing its line, or adding it at the end of the
  // section, in the order given). On failure the file keeps its old content
  // where the system allows, and the error says why.
  virtual std::error_code WriteProfileStrings(const std::string& section,
                                              const std::vector<ProfileEntry>& entries,
                                              const std::string& path) = 0;

 protected:
  ~ProfileStrings() = default;
};

}  // namespace pulsator
