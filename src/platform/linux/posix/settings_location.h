// Where the Linux program keeps its settings file. A copy run from a folder
// of its own (a build tree, a portable folder) keeps it beside itself; the
// copy installed by the package lies in a system folder the user cannot
// write, so it keeps it in the user's configuration folder.
#pragma once

#include <string>

namespace pulsator::posix {

struct SettingsPlace {
  std::string executable_directory;  // the running executable's folder
  std::string installed_directory;   // where the package puts the executable
  std::string config_home;           // $XDG_CONFIG_HOME, may be empty
  std::string home;                  // the user's home folder
};

// The user's home folder: $HOME, else the account's; empty when neither.
std::string HomeFolder();

// True for the copy installed by the package: its executable lies in the
// folder the package installs it to (compared as the system resolves both).
bool IsInstalledLocation(const std::string& executable_directory,
                         const std::string& installed_directory);
// True when this process is that copy. Its files belong to the package
// manager: it keeps its settings elsewhere and is not updated by itself.
bool IsInstalledCopy();

// The folder for the settings file (no trailing slash needed): the
// executable's folder, or for the installed copy $XDG_CONFIG_HOME/pulsator
// (~/.config/pulsator when the variable is unset, empty or not absolute).
std::string SettingsFolderFor(const SettingsPlace& place);

// The folder for this process, made (mode 0700 for each folder it adds) when
// missing. When it cannot be made, the path is returned all the same: reading
// then finds no file and writing reports why.
std::string SettingsDirectory();

}  // namespace pulsator::posix
