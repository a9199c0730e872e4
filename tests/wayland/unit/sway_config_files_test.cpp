#include "platform/linux/wlroots/sway_config_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pulsator::wlroots {
namespace {

namespace fs = std::filesystem;

// A HOME of its own with a sway configuration in it; HOME and
// XDG_CONFIG_HOME come back with the fixture.
class SwayConfigFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sway-config-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    fs::create_directories(Folder() + "/conf.d");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    fs::remove_all(home_);
  }
  std::string Folder() const { return home_ + "/.config/sway"; }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  std::string home_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SwayConfigFilesTest, TheMainFileIsTheOneWhoseTextSwayGaveBack) {
  Write(Folder() + "/config", "bindsym F8 exec foo\n");
  EXPECT_EQ(MainConfigPath("bindsym F8 exec foo\n"), Folder() + "/config");
  EXPECT_EQ(MainConfigPath("bindsym F9 exec foo\n"), "");  // a file given with sway -c
}

TEST_F(SwayConfigFilesTest, IncludesExpandGlobsAndVariablesRelativeToTheIncludingFolder) {
  Write(Folder() + "/conf.d/a", "A");
  Write(Folder() + "/conf.d/b", "B");
  Write(home_ + "/keys", "K");
  std::vector<IncludedFile> files = ReadIncludedFiles("conf.d/*", Folder());
  std::sort(files.begin(), files.end(), [](const auto& x, const auto& y) { return x.path < y.path; });
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, Folder() + "/conf.d/a");
  EXPECT_EQ(files[0].text, "A");
  EXPECT_EQ(files[1].text, "B");
  for (const char* pattern : {"$HOME/keys", "~/keys"}) {
    files = ReadIncludedFiles(pattern, "/nowhere");
    ASSERT_EQ(files.size(), 1u) << pattern;
    EXPECT_EQ(files[0].text, "K") << pattern;
  }
  // Relative to a main file not found: not read against the program's folder.
  const fs::path folder = fs::current_path();
  fs::current_path(Folder());
  EXPECT_TRUE(ReadIncludedFiles("conf.d/*", "").empty());
  fs::current_path(folder);
  EXPECT_TRUE(ReadIncludedFiles("missing/*", Folder()).empty());
  EXPECT_TRUE(ReadIncludedFiles("$(touch " + home_ + "/ran)", Folder()).empty());
  EXPECT_FALSE(fs::exists(home_ + "/ran")) << "a command in an include line ran";
}

}  // namespace
}  // namespace pulsator::wlroots
