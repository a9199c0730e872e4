// The settings schema (keys, defaults, the order of a new file and of Save)
// and the numbers stored as settings text.
#include "settings/settings_schema.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "settings/setting_numbers.h"
#include "settings/settings_file.h"

namespace pulsator {
namespace {

// Exactly what a first start leaves behind: the keys with a non-empty
// default, in the schema's order.
const char* const kFirstStartFile =
    "[Settings]\n"
    "DisabledRight=1\n"
    "ButtonNr=9\n"
    "RightButtonNr=15\n"
    "RightButtonHold=1\n"
    "LeftButtonHold=1\n"
    "KeyBoardButtonNr=0\n"
    "IntervalLeft=200\n"
    "IntervalRight=200\n"
    "Beep=1\n"
    "Minimized=0\n"
    "DisabledLeft=1\n"
    "LeftButtonSpecialKey=0\n"
    "RightButtonSpecialKey=0\n";

TEST(SettingsSchemaTest, KeysAndDefaultsInTheOrderOfANewFile) {
  struct Expected { Setting id; const char* key; const char* fallback; };
  const std::vector<Expected> expected = {
      {Setting::DisabledRight, "DisabledRight", "1"},
      {Setting::ButtonNr, "ButtonNr", "9"},
      {Setting::RightButtonNr, "RightButtonNr", "15"},
      {Setting::RightButtonHold, "RightButtonHold", "1"},
      {Setting::LeftButtonHold, "LeftButtonHold", "1"},
      {Setting::KeyBoardButtonNr, "KeyBoardButtonNr", "0"},
      {Setting::IntervalLeft, "IntervalLeft", "200"},
      {Setting::IntervalRight, "IntervalRight", "200"},
      {Setting::Beep, "Beep", "1"},
      {Setting::Minimized, "Minimized", "0"},
      {Setting::DisabledLeft, "DisabledLeft", "1"},
      {Setting::LeftButtonSpecialKey, "LeftButtonSpecialKey", "0"},
      {Setting::LeftButtonSpecialKeyDesc, "LeftButtonSpecialKeyDesc", ""},
      {Setting::RightButtonSpecialKey, "RightButtonSpecialKey", "0"},
      {Setting::RightButtonSpecialKeyDesc, "RightButtonSpecialKeyDesc", ""},
  };
  ASSERT_EQ(SettingsSchema().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const SettingDefinition& entry = SettingsSchema()[i];
    EXPECT_EQ(entry.id, expected[i].id) << i;
    EXPECT_EQ(std::string(entry.key), expected[i].key) << i;
    EXPECT_EQ(std::string(entry.fallback), expected[i].fallback) << i;
    EXPECT_EQ(&DefinitionOf(expected[i].id), &entry) << i;
  }
}

TEST(SettingsSchemaTest, SaveWritesEveryKeyButTheGameKeyInItsOwnOrder) {
  std::vector<std::string> keys;
  for (Setting s : SaveOrder()) keys.push_back(DefinitionOf(s).key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "IntervalLeft", "IntervalRight", "Beep", "Minimized", "ButtonNr",
                      "RightButtonNr", "LeftButtonSpecialKey", "LeftButtonSpecialKeyDesc",
                      "RightButtonSpecialKey", "RightButtonSpecialKeyDesc", "RightButtonHold",
                      "LeftButtonHold", "DisabledLeft", "DisabledRight"}));
}

class SettingsFirstStartTest : public ::testing::Test {
 protected:
  SettingsFirstStartTest() { platform.current_directory = dir.Path().string(); }
  fixture::TempDir dir;
  FakePlatform platform;
  std::string file = dir.File("Pulsator.ini");
};

TEST_F(SettingsFirstStartTest, ReadingEveryKeyWithoutAFileLeavesTheCompleteFirstStartFile) {
  SettingValues values = SettingsFile(platform, platform, file).ReadAll();
  EXPECT_EQ(fixture::ReadFile(file), kFirstStartFile);
  for (const SettingDefinition& entry : SettingsSchema())
    EXPECT_EQ(values[entry.id], entry.fallback) << entry.key;
}

TEST_F(SettingsFirstStartTest, ReadingEveryKeyOfACompleteFileChangesNoByte) {
  // Appended, not added: GCC 12 warns falsely on the copy of a temporary's sum.
  std::string complete = kFirstStartFile;
  complete += "LeftButtonSpecialKeyDesc=Shift + \r\n"
              "RightButtonSpecialKeyDesc=\n";
  fixture::WriteFile(file, complete);
  SettingValues values = SettingsFile(platform, platform, file).ReadAll();
  EXPECT_EQ(fixture::ReadFile(file), complete);
  EXPECT_EQ(values[Setting::LeftButtonSpecialKeyDesc], "Shift +");
}

// Read alike in every locale; a fraction rounded, ties to the even number;
// a number that does not fit is none (never wrapped round).
TEST(SettingNumbersTest, DecimalNumbersThatFitOnceRounded) {
  struct Case {
    const char* text;
    std::optional<std::int16_t> int16;
    std::optional<std::uint8_t> byte;
  } cases[] = {
      {"0", 0, 0},
      {"200", 200, 200},
      {" 200 ", 200, 200},
      {"+7", 7, 7},
      {"255", 255, 255},
      {"256", 256, std::nullopt},
      {"-1", -1, std::nullopt},
      {"32767", 32767, std::nullopt},
      {"32768", std::nullopt, std::nullopt},
      {"-32768", -32768, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"   ", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"12abc", std::nullopt, std::nullopt},
      {"1.5", 2, 2},
      {"2.0", 2, 2},
      {" 2 ", 2, 2},
      {"2.5", 2, 2},
      {"3.5", 4, 4},
      {"255.4", 255, 255},
      {"255.5", 256, std::nullopt},
      {"260", 260, std::nullopt},
      {"-0.4", 0, 0},
      {"1e2", 100, 100},
      {"32767.5", std::nullopt, std::nullopt},
      {"1,5", std::nullopt, std::nullopt},
      {"1,000", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},
      {"1 2", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SettingToInt16(c.text), c.int16) << '"' << c.text << '"';
    EXPECT_EQ(SettingToByte(c.text), c.byte) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace pulsator
