#include "platform/linux/posix/settings_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/linux/posix/posix_process.h"

#ifndef PULSATOR_INSTALLED_BINDIR
#error "PULSATOR_INSTALLED_BINDIR: the folder the package installs the program to"
#endif

namespace pulsator::posix {
namespace {

namespace fs = std::filesystem;

// Compared as the system resolves them: /bin and /usr/bin are one folder on
// a merged-/usr system.
fs::path Resolved(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  return (ec ? fs::path(path) : p).lexically_normal();
}

fs::path WithoutTrailingSlash(fs::path p) {
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

void MakeFolders(const fs::path& folder) {
  std::error_code ec;
  if (folder.empty() || fs::is_directory(folder, ec)) return;
  MakeFolders(folder.parent_path());
  // The configuration may hold what the user would rather keep to himself.
  mkdir(folder.c_str(), 0700);
}

}  // namespace

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return {};
}

bool IsInstalledLocation(const std::string& executable_directory,
                         const std::string& installed_directory) {
  if (installed_directory.empty()) return false;
  return WithoutTrailingSlash(Resolved(executable_directory)) ==
         WithoutTrailingSlash(Resolved(installed_directory));
}

bool IsInstalledCopy() { return IsInstalledLocation(ExecutableDirectory(), PULSATOR_INSTALLED_BINDIR); }

std::string SettingsFolderFor(const SettingsPlace& place) {
  if (!IsInstalledLocation(place.executable_directory, place.installed_directory))
    return place.executable_directory;
  fs::path config = place.config_home;
  // A relative $XDG_CONFIG_HOME is invalid and ignored.
  if (!config.is_absolute()) config = fs::path(place.home) / ".config";
  return (config / "pulsator").string();
}

std::string SettingsDirectory() {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  std::string folder = SettingsFolderFor(
      {ExecutableDirectory(), PULSATOR_INSTALLED_BINDIR, config_home ? config_home : "", HomeFolder()});
  MakeFolders(folder);
  return folder;
}

}  // namespace pulsator::posix
