// The Linux updater's file work in a real folder: the backup never writes
// through a planted link, and the downloaded program is checked, put in
// place and started through one copy no one else can reach.
#include "platform/linux/updater/qt_updater_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/system_signatures.h"

namespace pulsator::qt {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void Write(const fs::path& path, const std::string& text, mode_t mode) {
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), mode);
}

mode_t Mode(const fs::path& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// What the witness programs wrote into the folder once they ran.
std::string StartedBy(const fs::path& folder) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(folder / "started-by") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the whole line
  return Slurp(folder / "started-by");
}

class UpdaterFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pulsator-updater-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  QtUpdaterSystem system_{""};
};

TEST_F(UpdaterFilesTest, TheBackupReplacesAPlantedLinkAndNeverWritesThroughOne) {
  struct Case {
    const char* what;
    const char* link;    // planted beside the program
    bool dangling;       // pointing at a file that does not exist
  };
  const Case cases[] = {
      {"a link named as the backup", "pulsator.old", false},
      {"a link named as the copy on its way", "pulsator.old.copying", false},
      {"a dangling link named as the copy on its way", "pulsator.old.copying", true},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    Write(dir_ / "pulsator", "the old program", 0750);
    fs::path victim = dir_ / "victim";
    if (!c.dangling) Write(victim, "precious", 0600);
    fs::create_symlink(victim, dir_ / c.link);

    EXPECT_FALSE(system_.CopyOver((dir_ / "pulsator").string(), (dir_ / "pulsator.old").string())) << c.what;

    EXPECT_EQ(fs::exists(victim), !c.dangling) << c.what << ": a file was made through the link";
    if (!c.dangling) {
      EXPECT_EQ(Slurp(victim), "precious") << c.what;
      EXPECT_EQ(Mode(victim), 0600u) << c.what;
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "pulsator.old"))) << c.what;
    EXPECT_EQ(Slurp(dir_ / "pulsator.old"), "the old program") << c.what;
    EXPECT_EQ(Mode(dir_ / "pulsator.old"), 0750u) << c.what;
  }
}

TEST_F(UpdaterFilesTest, TheCheckedDownloadIsWhatIsPutInPlaceAndStartedWhateverReplacesIt) {
  Write(dir_ / "pulsator", "the old program", 0755);
  fs::copy_file(PULSATOR_WITNESS_A, dir_ / "pulsator.new");
  std::unique_ptr<updater::HeldFile> held = system_.Hold((dir_ / "pulsator.new").string());
  ASSERT_TRUE(held);
  EXPECT_EQ(held->Sha256(), system::FileSha256(PULSATOR_WITNESS_A));

  // Someone who may write in the folder swaps the download after its check,
  // and rewrites what the name pointed to.
  fs::copy_file(PULSATOR_WITNESS_B, dir_ / "planted");
  fs::rename(dir_ / "planted", dir_ / "pulsator.new");

  ASSERT_FALSE(system_.PutInPlace(*held, (dir_ / "pulsator").string()));
  EXPECT_EQ(Slurp(dir_ / "pulsator"), Slurp(PULSATOR_WITNESS_A));
  EXPECT_EQ(Mode(dir_ / "pulsator"), 0755u) << "the old program's permissions";
  ASSERT_TRUE(system_.StartProgram(*held, "pulsator", dir_.string()));
  EXPECT_EQ(StartedBy(dir_), "a\n");
  held.reset();
  EXPECT_EQ(Files(), (std::vector<std::string>{"pulsator", "pulsator.new", "started-by"}))
      << "the private folder is gone";
}

TEST_F(UpdaterFilesTest, TheUpdaterTakesTheToolsArgumentsAsItsOwnNotAsToolkitOptions) {
  // A program file name that reads like the toolkit's options once the line
  // is split on blanks; it is not there, and the updater must say so.
  std::string line = "cd '" + dir_.string() + "' && QT_QPA_PLATFORM=offscreen timeout -s KILL 5 '" +
                     PULSATOR_UPDATER + "' '[URL]https://updates.test/p' '[PATH]a' -platform nowhere 2>&1";
  FILE* output = popen(line.c_str(), "r");
  ASSERT_NE(output, nullptr);
  std::string said;
  char buffer[4096];
  while (said.find("is not in") == std::string::npos && fgets(buffer, sizeof buffer, output)) said += buffer;
  pclose(output);
  EXPECT_NE(said.find("The program to update, a -platform nowhere, is not in " + dir_.string()), std::string::npos)
      << said;
}

}  // namespace
}  // namespace pulsator::qt
