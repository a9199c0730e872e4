// The Windows updater's system (Update.exe) on the real API: it sees the
// program end by its instance mark, and keeps and replaces files whole, in a
// folder whose name is not ASCII.
#include "platform/win32/windows_api.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/system_files.h"
#include "platform/system_signatures.h"
#include "platform/win32/instance/instance_mark.h"
#include "platform/win32/text.h"
#include "platform/win32/updater/win32_updater_system.h"
#include "utf8_path.h"

namespace pulsator::win32 {
namespace {

namespace fs = std::filesystem;

class UpdaterSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             (L"pulsator-updater-" + std::to_wstring(GetCurrentProcessId())) / L"\u00DCn\u00EFc\u00F8d\u00E9";
    fs::create_directories(folder);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder.parent_path(), ignored);
  }
  static void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Win32UpdaterSystem system;
  fs::path folder;
};

TEST_F(UpdaterSystemTest, WaitsWhileTheProgramsInstanceMarkExistsAndNotLonger) {
  const std::string app = "Pulsator updater test " + std::to_string(GetCurrentProcessId());
  EXPECT_TRUE(system.WaitForProgramEnd(app, std::chrono::milliseconds(0))) << "no copy runs";
  HANDLE mark = CreateMutexW(nullptr, FALSE, InstanceMutexName(app).c_str());
  ASSERT_NE(mark, nullptr);
  EXPECT_FALSE(system.WaitForProgramEnd(app, std::chrono::milliseconds(300))) << "the copy still runs";
  CloseHandle(mark);  // as the system does when the program ends
  EXPECT_TRUE(system.WaitForProgramEnd(app, std::chrono::milliseconds(0)));
}

TEST_F(UpdaterSystemTest, TheBackupIsAWholeCopyAndTheNewFileTakesTheOldOnesPlace) {
  fs::path program = folder / L"Pulsator.exe", backup = folder / L"Pulsator.exe.old",
           fresh = folder / L"Pulsator.exe.new";
  Write(program, "old program");
  Write(backup, "an older backup");
  Write(fresh, "new program");
  ASSERT_FALSE(system.CopyOver(Utf8(program), Utf8(backup)));
  EXPECT_EQ(Read(backup), "old program");
  EXPECT_FALSE(fs::exists(folder / L"Pulsator.exe.old.copying"));
  ASSERT_FALSE(system.PutInPlace(Utf8(fresh), Utf8(program)));
  EXPECT_EQ(Read(program), "new program");
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_TRUE(system::FileExists(Utf8(program)));
  EXPECT_FALSE(system::FileExists(Utf8(folder))) << "a folder is no program";
}

TEST_F(UpdaterSystemTest, TheHeldDownloadIsWhatTakesTheProgramsPlaceAndNoOneCanChangeItMeanwhile) {
  fs::path program = folder / L"Pulsator.exe", fresh = folder / L"Pulsator.exe.new";
  Write(program, "old program");
  Write(fresh, "checked program");
  std::optional<Sha256Digest> written = system::FileSha256(Utf8(fresh));
  ASSERT_TRUE(written);
  std::unique_ptr<updater::HeldFile> held = system.Hold(Utf8(fresh));
  ASSERT_TRUE(held);
  EXPECT_EQ(held->Sha256(), written);
  Write(folder / L"planted", "planted");
  EXPECT_FALSE(MoveFileExW((folder / L"planted").c_str(), fresh.c_str(), MOVEFILE_REPLACE_EXISTING))
      << "the held download was replaced";
  HANDLE writer = CreateFileW(fresh.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "the held download was opened for writing";
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  ASSERT_FALSE(system.PutInPlace(*held, Utf8(program)));
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_FALSE(DeleteFileW(program.c_str())) << "still held in its new place";
  held.reset();
  EXPECT_EQ(Read(program), "checked program");
}

TEST_F(UpdaterSystemTest, AFailedReplacementSaysWhyAndLeavesTheTarget) {
  fs::path program = folder / L"Pulsator.exe";
  Write(program, "old program");
  std::error_code error = system.PutInPlace(Utf8(folder / L"missing.new"), Utf8(program));
  EXPECT_TRUE(error);
  EXPECT_FALSE(error.message().empty());
  EXPECT_EQ(Read(program), "old program");
}

TEST_F(UpdaterSystemTest, SmallFilesAreReadWholeAndRemoved) {
  fs::path signature = folder / L"Pulsator.exe.new.sig";
  Write(signature, "statement");
  EXPECT_EQ(system::ReadSmallFile(Utf8(signature), 100), "statement");
  EXPECT_EQ(system::ReadSmallFile(Utf8(signature), 5), std::nullopt) << "longer than the limit";
  EXPECT_TRUE(system::RemoveFile(Utf8(signature)));
  EXPECT_FALSE(fs::exists(signature));
  EXPECT_TRUE(system::RemoveFile(Utf8(signature))) << "gone already";
}

}  // namespace
}  // namespace pulsator::win32
