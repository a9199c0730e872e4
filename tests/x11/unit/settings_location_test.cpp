// Where the Linux program keeps its settings file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/linux/posix/settings_location.h"

namespace pulsator::posix {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFolder, BesideTheProgramUnlessItRunsFromTheInstallFolder) {
  struct Case {
    SettingsPlace place;
    std::string folder;
  };
  const Case cases[] = {
      // A build tree or a portable folder: beside the executable, as always.
      {{"/home/u/build/", "/usr/bin", "/home/u/cfg", "/home/u"}, "/home/u/build/"},
      {{"/opt/games/pulsator/", "/usr/bin", "", "/home/u"}, "/opt/games/pulsator/"},
      // A folder whose name only starts like the install folder.
      {{"/usr/bin2/", "/usr/bin", "", "/home/u"}, "/usr/bin2/"},
      // The installed copy: the user's configuration folder.
      {{"/usr/bin/", "/usr/bin", "/home/u/cfg", "/home/u"}, "/home/u/cfg/pulsator"},
      {{"/usr/bin", "/usr/bin/", "", "/home/u"}, "/home/u/.config/pulsator"},
      // A relative $XDG_CONFIG_HOME is no configuration folder.
      {{"/usr/bin/", "/usr/bin", "cfg", "/home/u"}, "/home/u/.config/pulsator"},
      {{"/usr/local/bin/", "/usr/local/bin", "", "/root"}, "/root/.config/pulsator"},
      // A build without an install folder never moves the file.
      {{"/usr/bin/", "", "", "/home/u"}, "/usr/bin/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SettingsFolderFor(c.place), c.folder)
        << c.place.executable_directory << " installed in " << c.place.installed_directory;
}

TEST(SettingsFolder, TheInstallFolderThroughALinkIsTheInstallFolder) {
  fs::path base = fs::temp_directory_path() / ("pulsator-settings-" + std::to_string(getpid()));
  fs::create_directories(base / "usr" / "bin");
  fs::create_directory_symlink(base / "usr" / "bin", base / "bin");
  EXPECT_EQ(SettingsFolderFor({(base / "usr" / "bin").string() + "/", (base / "bin").string(), "",
                               "/home/u"}),
            "/home/u/.config/pulsator");
  fs::remove_all(base);
}

TEST(SettingsFolder, TheTestProgramKeepsItBesideItselfAndNothingIsMade) {
  // Not installed: the executable's own folder, which exists.
  std::string folder = SettingsDirectory();
  EXPECT_TRUE(fs::exists(fs::path(folder) / "settings_location_tests")) << folder;
}

}  // namespace
}  // namespace pulsator::posix
