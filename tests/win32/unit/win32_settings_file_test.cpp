// The settings file on Windows, on the real API (under Wine in CI): written
// whole as one replacement of the file in the layout of the system's profile
// functions, every failure leaving the old file as it was, and read only when
// it is a plain file of a settings file's size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "failing_file_steps.h"
#include "platform/win32/files/profile_files.h"
#include "platform/win32/text.h"
#include "platform/win32/files/win32_file_steps.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"
#include "utf8_path.h"

namespace pulsator::win32 {
namespace {

namespace fs = std::filesystem;

// Text in the ANSI code page, as the profile functions store it.
std::string Ansi(const std::wstring& text) {
  int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length,
                      nullptr, nullptr);
  return bytes;
}

std::string Utf16(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

class Win32SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder = fs::temp_directory_path() /
             (L"pulsator-settings-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::wstring(test.begin(), test.end())) /
             L"\u00DCn\u00EFc\u00F8d\u00E9";
    fs::create_directories(folder);
    ini = Utf8(folder / L"Pulsator.ini");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder.parent_path(), ignored);
  }
  std::string Slurp() {
    std::ifstream in(folder / L"Pulsator.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& bytes) {
    std::ofstream(folder / L"Pulsator.ini", std::ios::binary | std::ios::trunc) << bytes;
  }
  int Entries() { return static_cast<int>(std::distance(fs::directory_iterator(folder), {})); }
  // The system's identity of the file under the name: another file, another id.
  unsigned long long FileId() {
    HANDLE file = CreateFileW((folder / L"Pulsator.ini").c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return known ? (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow
                 : 0;
  }

  Win32Platform platform;
  fs::path folder;
  std::string ini;  // UTF-8
};

TEST_F(Win32SettingsFileTest, AWriteReplacesTheWholeFileAndKeepsEveryLineItDoesNotSet) {
  const std::string mine = Ansi(L"; mine \u00E9");
  Put(mine + "\r\n[Settings]\r\nIntervalLeft = 50\r\nno key here\r\n[Other]\r\nBeep=9\r\n");
  const unsigned long long before = FileId();
  ASSERT_NE(before, 0u);
  EXPECT_FALSE(platform.WriteProfileStrings("Settings", {{"IntervalLeft", "75"}, {"Beep", "0"}}, ini));
  EXPECT_EQ(Slurp(), mine +
                         "\r\n[Settings]\r\nIntervalLeft=75\r\nBeep=0\r\nno key here\r\n"
                         "[Other]\r\nBeep=9\r\n");
  EXPECT_NE(FileId(), before) << "a new file took the old one's place";
  EXPECT_EQ(Entries(), 1) << "nothing left beside it";
}

TEST_F(Win32SettingsFileTest, AHiddenFileStaysHidden) {
  Put("[Settings]\r\nA=1\r\n");
  SetFileAttributesW((folder / L"Pulsator.ini").c_str(), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(platform.WriteProfileStrings("Settings", {{"A", "2"}}, ini));
  EXPECT_EQ(Slurp(), "[Settings]\r\nA=2\r\n");
  EXPECT_TRUE(GetFileAttributesW((folder / L"Pulsator.ini").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(Win32SettingsFileTest, ANewFileGetsWindowsLineEnds) {
  EXPECT_FALSE(platform.WriteProfileStrings("Settings", {{"DisabledRight", "1"}, {"Beep", "1"}}, ini));
  EXPECT_EQ(Slurp(), "[Settings]\r\nDisabledRight=1\r\nBeep=1\r\n");
}

TEST_F(Win32SettingsFileTest, TextStaysInTheFilesEncoding) {
  const std::wstring value = L"\u00DC + ";
  EXPECT_FALSE(platform.WriteProfileStrings("Settings", {{"Desc", Narrow(value)}}, ini));
  EXPECT_EQ(Slurp(), "[Settings]\r\nDesc=" + Ansi(value) + "\r\n") << "ANSI unless marked";
  EXPECT_EQ(platform.ReadProfileString("Settings", "Desc", ini), Narrow(L"\u00DC +"));

  Put(Utf16(L"[Settings]\r\nA=\u6D4B\r\n"));
  EXPECT_FALSE(platform.WriteProfileStrings("Settings", {{"B", Narrow(value)}}, ini));
  EXPECT_EQ(Slurp(), Utf16(L"[Settings]\r\nA=\u6D4B\r\nB=" + value + L"\r\n"));
  EXPECT_EQ(platform.ReadProfileString("Settings", "A", ini), Narrow(L"\u6D4B"));
}

using Step = fixture::FailingFileSteps::Step;

TEST_F(Win32SettingsFileTest, AFailedStepLeavesTheOldFileExactlyAsItWasAndNothingBeside) {
  struct Case {
    const char* what;
    Step failing;
    std::errc error;
  } cases[] = {
      {"no room for the new file", Step::Create, std::errc::no_space_on_device},
      {"disk full part-way through the new file", Step::Write, std::errc::no_space_on_device},
      {"the new file cannot take the old one's place", Step::Rename, std::errc::io_error},
      {"the old file cannot be read", Step::Read, std::errc::permission_denied},
  };
  const std::string before = "; mine\r\n[Settings]\r\nA=1\r\n[Other]\r\nB=2";
  Win32FileSteps system;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(before);
    fixture::FailingFileSteps steps(system);
    steps.failing = c.failing;
    steps.error = c.error;
    EXPECT_EQ(WriteProfileFile("Settings", {{"A", "3"}, {"C", "4"}}, ini, steps),
              std::make_error_code(c.error));
    EXPECT_EQ(Slurp(), before);
    EXPECT_EQ(Entries(), 1);
  }
  // With nothing failing, the same steps go through.
  fixture::FailingFileSteps steps(system);
  EXPECT_FALSE(WriteProfileFile("Settings", {{"A", "3"}}, ini, steps));
  EXPECT_EQ(Slurp(), "; mine\r\n[Settings]\r\nA=3\r\n[Other]\r\nB=2");
  EXPECT_EQ((std::vector<Step>{steps.taken[0].step, steps.taken[1].step, steps.taken[2].step,
                               steps.taken[3].step}),
            (std::vector<Step>{Step::Read, Step::Create, Step::Write, Step::Rename}));
}

TEST_F(Win32SettingsFileTest, AReadOnlyFileIsNotChanged) {
  Put("[Settings]\r\nA=1\r\n");
  SetFileAttributesW((folder / L"Pulsator.ini").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(platform.WriteProfileStrings("Settings", {{"A", "2"}}, ini),
            std::make_error_code(std::errc::permission_denied));
  SetFileAttributesW((folder / L"Pulsator.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Slurp(), "[Settings]\r\nA=1\r\n");
}

TEST_F(Win32SettingsFileTest, OnlyAPlainFileOfAtMostOneMebibyteIsReadOrWritten) {
  const std::string settings = "[Settings]\r\nA=1\r\n";
  Put(settings + std::string(portable::kMaxSettingsFileSize - settings.size(), ';'));
  EXPECT_EQ(platform.ReadProfileString("Settings", "A", ini), "1") << "1 MiB is still read";

  const std::string large = settings + std::string(portable::kMaxSettingsFileSize, ';');
  Put(large);
  ProfileValues read = platform.ReadProfileStrings("Settings", {"A"}, ini);
  EXPECT_EQ(read.values, std::vector<std::string>{""});
  EXPECT_EQ(read.error, portable::FileRefusal::TooLarge);
  EXPECT_EQ(platform.WriteProfileStrings("Settings", {{"A", "2"}}, ini),
            portable::FileRefusal::TooLarge);
  EXPECT_EQ(Slurp(), large);

  fs::remove(folder / L"Pulsator.ini");
  fs::create_directory(folder / L"Pulsator.ini");
  EXPECT_EQ(platform.ReadProfileStrings("Settings", {"A"}, ini).error,
            portable::FileRefusal::NotAPlainFile);
  EXPECT_FALSE(platform.ReadProfileStrings("Settings", {"A"}, Utf8(folder / L"none.ini")).error)
      << "a missing file is no error";
}

}  // namespace
}  // namespace pulsator::win32
