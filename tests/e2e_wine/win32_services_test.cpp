// The Windows platform's system services, on the real API (under Wine in CI).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/win32_platform.h"

namespace pulsator::win32 {
namespace {

namespace fs = std::filesystem;

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("pulsator-win32-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    ini = (folder / "Test.ini").string();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Win32Platform platform;
  fs::path folder;
  std::string ini;
};

TEST_F(ServicesTest, ProfileStringsRoundTripAndAMissingKeyIsEmpty) {
  ASSERT_TRUE(platform.WriteProfileString("Settings", "IntervalLeft", "50", ini));
  ASSERT_TRUE(platform.WriteProfileString("Settings", "Beep", "0", ini));
  ASSERT_TRUE(platform.WriteProfileString("Settings", "IntervalLeft", "75", ini));
  EXPECT_EQ(platform.GetProfileString("Settings", "IntervalLeft", ini), "75");
  EXPECT_EQ(platform.GetProfileString("Settings", "Beep", ini), "0");
  EXPECT_EQ(platform.GetProfileString("Settings", "Nothing", ini), "");
  EXPECT_EQ(platform.GetProfileString("Other", "Beep", ini), "");
}

TEST_F(ServicesTest, AtMost149CharactersOfAValueAreRead) {
  std::string long_value(200, 'x');
  ASSERT_TRUE(platform.WriteProfileString("Settings", "Long", long_value, ini));
  EXPECT_EQ(platform.GetProfileString("Settings", "Long", ini), std::string(149, 'x'));
}

TEST_F(ServicesTest, AFileThatCannotBeWrittenReportsIt) {
  std::string unreachable = (folder / "missing" / "Test.ini").string();
  EXPECT_FALSE(platform.WriteProfileString("Settings", "Beep", "0", unreachable));
  EXPECT_FALSE(fs::exists(unreachable));
  EXPECT_EQ(platform.GetProfileString("Settings", "Beep", unreachable), "");
}

TEST_F(ServicesTest, FilesAreCreatedEmptiedAndFoundAlsoByRelativeName) {
  std::string file = (folder / "Update.exe").string();
  EXPECT_FALSE(platform.FileExists(file));
  { std::ofstream(file) << "old content"; }
  ASSERT_TRUE(platform.CreateEmptyFile(file));
  EXPECT_TRUE(platform.FileExists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_FALSE(platform.FileExists(folder.string())) << "a folder is no file";

  fs::path previous = fs::current_path();
  fs::current_path(folder);
  EXPECT_TRUE(platform.FileExists("Update.exe"));
  EXPECT_FALSE(platform.FileExists("Missing.exe"));
  EXPECT_EQ(fs::path(platform.CurrentDirectory()), fs::current_path());
  fs::current_path(previous);
}

TEST_F(ServicesTest, TheExecutableIsNamedWithoutExtensionAndItsFolderWithoutSeparator) {
  EXPECT_EQ(platform.ExecutableName(), "win32_tests");
  std::string directory = platform.ExecutableDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), '\\');
  EXPECT_TRUE(platform.FileExists(directory + "\\win32_tests.exe"));
}

TEST_F(ServicesTest, StartingAProgramThatDoesNotExistFails) {
  EXPECT_FALSE(platform.StartProcess((folder / "NoSuchUpdater.exe").string() + " [URL]x [PATH]y"));
}

TEST_F(ServicesTest, ADownloadFillsTheFileOrLeavesNoFile) {
  std::string source = (folder / "source.bin").string();
  { std::ofstream(source, std::ios::binary) << "updater bytes"; }
  std::string target = (folder / "Update.exe").string();
  std::string url = "file:///" + fs::path(source).generic_string();
  ASSERT_TRUE(platform.DownloadToFile(url, target));
  EXPECT_EQ(Slurp(target), "updater bytes");

  std::string failed = (folder / "Failed.exe").string();
  EXPECT_FALSE(platform.DownloadToFile("file:///" + (folder / "absent.bin").generic_string(), failed));
  EXPECT_FALSE(platform.FileExists(failed));
}

TEST_F(ServicesTest, AnotherCopyIsSeenOnlyWhileItsInstanceMarkExists) {
  const std::string title = "Pulsator services test " + std::to_string(GetCurrentProcessId());
  EXPECT_FALSE(platform.PreviousInstanceRunning(title));
  Win32Platform second;
  EXPECT_TRUE(second.PreviousInstanceRunning(title)) << "the first holds the mark";
}

}  // namespace
}  // namespace pulsator::win32
