// The settings file over the platform's profile strings: reads with their
// fallbacks filled in, writes, and where a file name is taken from.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "platform/fake/fake_platform.h"

namespace pulsator {
namespace {

using fixture::ReadFile;
using fixture::WriteFile;
using Values = std::vector<std::string>;

class SettingsFileTest : public ::testing::Test {
 protected:
  SettingsFileTest() {
    platform.current_directory = dir.Path().string();
    platform.executable_directory = dir.Path().string();
  }
  std::string Read(const std::string& key, const std::string& fallback) {
    return SettingsFile(platform, platform, file).Read({{key, fallback}}).at(0);
  }

  fixture::TempDir dir;
  FakePlatform platform;
  std::string file = dir.File("Pulsator.ini");
};

TEST_F(SettingsFileTest, AFirstReadCreatesTheFileAndFillsExactlyTheNonEmptyFallbacksInOrder) {
  SettingsFile settings(platform, platform, file);
  EXPECT_EQ(settings.Read({{"IntervalLeft", "200"},
                           {"LeftButtonSpecialKeyDesc", ""},
                           {"DisabledLeft", "1"},
                           {"Beep", "1"}}),
            (Values{"200", "", "1", "1"}));
  EXPECT_EQ(ReadFile(file), "[Settings]\nIntervalLeft=200\nDisabledLeft=1\nBeep=1\n");
}

TEST_F(SettingsFileTest, AReadWithOnlyEmptyFallbacksCreatesAnEmptyFile) {
  EXPECT_EQ(Read("LeftButtonSpecialKeyDesc", ""), "");
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(ReadFile(file), "") << "an empty fallback is never written";
  EXPECT_EQ(Read("DisabledRight", "1"), "1");
  EXPECT_EQ(ReadFile(file), "[Settings]\nDisabledRight=1\n");
}

TEST_F(SettingsFileTest, MissingKeysAreAddedAfterThePresentOnesInTheOrderAsked) {
  WriteFile(file, "[Settings]\nBeep=0\nIntervalLeft=\n[Other]\nX=1\n");
  EXPECT_EQ(SettingsFile(platform, platform, file)
                .Read({{"DisabledLeft", "1"}, {"Beep", "1"}, {"IntervalLeft", "200"},
                       {"ButtonNr", "9"}}),
            (Values{"1", "0", "200", "9"}));
  EXPECT_EQ(ReadFile(file),
            "[Settings]\nBeep=0\nIntervalLeft=200\nDisabledLeft=1\nButtonNr=9\n[Other]\nX=1\n");
}

TEST_F(SettingsFileTest, WriteCreatesAMissingFileAndSetsTheKeysInOrder) {
  SettingsFile settings(platform, platform, file);
  EXPECT_FALSE(settings.Write({{"Beep", "0"}}));
  EXPECT_EQ(ReadFile(file), "[Settings]\nBeep=0\n");
  EXPECT_FALSE(settings.Write({{"IntervalLeft", "300"}, {"Beep", "1"}, {"Desc", ""}}));
  EXPECT_EQ(ReadFile(file), "[Settings]\nBeep=1\nIntervalLeft=300\nDesc=\n");
}

struct ReadCase {
  const char* what;
  const char* line;  // the key's line in [Settings], or nullptr for none
  const char* def;
  const char* result;
  const char* file_after;
};

TEST_F(SettingsFileTest, ValuesDefaultsAndWhatIsWrittenBack) {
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

TEST_F(SettingsFileTest, LongValuesAreCutTo149Characters) {
  WriteFile(file, "[Settings]\nDesc=" + std::string(300, 'a') + "\n");
  EXPECT_EQ(Read("Desc", ""), std::string(149, 'a'));
}

TEST_F(SettingsFileTest, RelativeNamesAreTakenFromTheCurrentDirectory) {
  WriteFile(file, "[Settings]\nBeep=0\n");
  EXPECT_EQ(SettingsFile(platform, platform, "Pulsator.ini").Read({{"Beep", "1"}}), Values{"0"});
}

TEST_F(SettingsFileTest, ResolveFilePath) {
  WriteFile(file, "");
  const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_EQ(ResolveFilePath(platform, "C:\\x\\a.ini"), "C:\\x\\a.ini");
  EXPECT_EQ(ResolveFilePath(platform, file), file);
  EXPECT_EQ(ResolveFilePath(platform, "Pulsator.ini"), dir.Path().string() + sep + "Pulsator.ini");
  EXPECT_EQ(ResolveFilePath(platform, "missing.ini"), "missing.ini");
  platform.current_directory = dir.Path().string() + sep;  // already ends in a separator
  EXPECT_EQ(ResolveFilePath(platform, "Pulsator.ini"), dir.Path().string() + sep + "Pulsator.ini");
}

TEST_F(SettingsFileTest, AFileThatCannotBeWrittenKeepsItsContentAndReadsGiveDefaults) {
  namespace fs = std::filesystem;
  const std::string before = "; mine\n[Settings]\nBeep=0\n";
  WriteFile(file, before);
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_EQ(Read("IntervalLeft", "200"), "200");
  EXPECT_TRUE(SettingsFile(platform, platform, file).Write({{"Beep", "1"}})) << "the write says it failed";
  EXPECT_EQ(Read("Beep", "1"), "0");
  fs::permissions(file, fs::perms::owner_all);
  EXPECT_EQ(ReadFile(file), before);
}

TEST_F(SettingsFileTest, AMissingFolderIsNoErrorForTheReader) {
  std::string lost = dir.File("gone/Pulsator.ini");
  SettingsFile settings(platform, platform, lost);
  EXPECT_EQ(settings.Read({{"Beep", "1"}, {"Desc", ""}}), (Values{"1", ""}));
  EXPECT_TRUE(settings.Write({{"Beep", "0"}}));
  EXPECT_FALSE(std::filesystem::exists(lost));
  EXPECT_FALSE(std::filesystem::exists(dir.File("gone")));
}

TEST_F(SettingsFileTest, ReadAllGivesEveryKeyOfTheSchema) {
  WriteFile(file, "[Settings]\nBeep=0\nLeftButtonSpecialKeyDesc=CTRL + \nIntervalRight= 750\n");
  SettingValues values = SettingsFile(platform, platform, file).ReadAll();
  EXPECT_EQ(values[Setting::Beep], "0");
  EXPECT_EQ(values[Setting::LeftButtonSpecialKeyDesc], "CTRL +");
  EXPECT_EQ(values[Setting::IntervalRight], "750");
  EXPECT_EQ(values[Setting::IntervalLeft], "200");
  EXPECT_EQ(values[Setting::RightButtonSpecialKeyDesc], "");
  EXPECT_EQ(values[Setting::KeyBoardButtonNr], "0");
  EXPECT_EQ(values[Setting::DisabledRight], "1");
}

}  // namespace
}  // namespace pulsator
