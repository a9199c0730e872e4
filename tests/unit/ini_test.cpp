// The settings-file module over the platform's profile strings.
#include "settings/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_fixture.h"
#include "platform/fake/fake_platform.h"

namespace pulsator {
namespace {

using fixture::ReadFile;
using fixture::WriteFile;

class IniTest : public ::testing::Test {
 protected:
  IniTest() {
    platform.current_directory = dir.Path().string();
    platform.executable_directory = dir.Path().string();
  }
  std::string Read(const std::string& key, const std::string& def, bool create = true) {
    return Ini::ReadIniValue(platform, "Settings", key, file, def, create);
  }

  fixture::TempDir dir;
  FakePlatform platform;
  std::string file = dir.File("Pulsator.ini");
};

TEST_F(IniTest, FirstReadCreatesAnEmptyFileOnly) {
  EXPECT_EQ(Read("DisabledLeft", "1"), "1");
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(ReadFile(file), "") << "not even the default is written";
  EXPECT_EQ(Read("DisabledRight", "1"), "1");
  EXPECT_EQ(ReadFile(file), "[Settings]\nDisabledRight=1\n");
}

TEST_F(IniTest, WithoutCreateMissingNothingIsCreated) {
  EXPECT_EQ(Read("Beep", "1", false), "1");
  EXPECT_FALSE(std::filesystem::exists(file));
  Ini::WriteIniValue(platform, "Settings", "Beep", "0", file, false);
  EXPECT_FALSE(std::filesystem::exists(file));
  Ini::WriteIniValue(platform, "Settings", "Beep", "0", file, true);
  EXPECT_EQ(ReadFile(file), "[Settings]\nBeep=0\n");
}

struct ReadCase {
  const char* what;
  const char* line;  // the key's line in [Settings], or nullptr for none
  const char* def;
  const char* result;
  const char* file_after;
};

TEST_F(IniTest, ValuesDefaultsAndWhatIsWrittenBack) {
  const ReadCase cases[] = {
      {"present", "Beep=0", "1", "0", "[Settings]\nBeep=0\n"},
      {"blanks around", "Beep=  200 ", "1", "200", "[Settings]\nBeep=  200 \n"},
      {"empty counts as missing", "Beep=", "1", "1", "[Settings]\nBeep=1\n"},
      {"missing gets its default", nullptr, "1", "1", "[Settings]\nBeep=1\n"},
      {"missing with empty default writes nothing", nullptr, "", "", "[Settings]\n"},
      {"empty with empty default writes nothing", "Beep=", "", "", "[Settings]\nBeep=\n"},
      {"trailing blank of a description is lost", "Beep=CTRL + ", "", "CTRL +",
       "[Settings]\nBeep=CTRL + \n"},
  };
  for (const auto& c : cases) {
    WriteFile(file, std::string("[Settings]\n") + (c.line ? std::string(c.line) + "\n" : ""));
    EXPECT_EQ(Read("Beep", c.def), c.result) << c.what;
    EXPECT_EQ(ReadFile(file), c.file_after) << c.what;
  }
}

TEST_F(IniTest, LongValuesAreCutTo149Characters) {
  WriteFile(file, "[Settings]\nDesc=" + std::string(300, 'a') + "\n");
  EXPECT_EQ(Read("Desc", ""), std::string(149, 'a'));
}

TEST_F(IniTest, RelativeNamesAreTakenFromTheCurrentDirectory) {
  WriteFile(file, "[Settings]\nBeep=0\n");
  EXPECT_EQ(Ini::ReadIniValue(platform, "Settings", "Beep", "Pulsator.ini", "1", true), "0");
}

TEST_F(IniTest, ResolveFilePath) {
  WriteFile(file, "");
  const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_EQ(Ini::ResolveFilePath(platform, "C:\\x\\a.ini"), "C:\\x\\a.ini");
  EXPECT_EQ(Ini::ResolveFilePath(platform, file), file);
  EXPECT_EQ(Ini::ResolveFilePath(platform, "Pulsator.ini"), dir.Path().string() + sep + "Pulsator.ini");
  EXPECT_EQ(Ini::ResolveFilePath(platform, "missing.ini"), "missing.ini");
  platform.current_directory = dir.Path().string() + sep;  // already ends in a separator
  EXPECT_EQ(Ini::ResolveFilePath(platform, "Pulsator.ini"), dir.Path().string() + sep + "Pulsator.ini");
}

TEST_F(IniTest, AFileThatCannotBeWrittenKeepsItsContentAndReadsGiveDefaults) {
  namespace fs = std::filesystem;
  const std::string before = "; mine\n[Settings]\nBeep=0\n";
  WriteFile(file, before);
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_EQ(Read("IntervalLeft", "200"), "200");
  Ini::WriteIniValue(platform, "Settings", "Beep", "1", file, true);
  EXPECT_EQ(Read("Beep", "1"), "0");
  fs::permissions(file, fs::perms::owner_all);
  EXPECT_EQ(ReadFile(file), before);
}

TEST_F(IniTest, AMissingFolderIsNoError) {
  std::string lost = dir.File("gone/Pulsator.ini");
  EXPECT_EQ(Ini::ReadIniValue(platform, "Settings", "Beep", lost, "1", true), "1");
  Ini::WriteIniValue(platform, "Settings", "Beep", "0", lost, true);
  EXPECT_FALSE(std::filesystem::exists(lost));
}

}  // namespace
}  // namespace pulsator
