// The small files the program keeps for the user between runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/posix/state_file.h"

namespace pulsator::posix {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class StateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("pulsator-state-" + std::to_string(getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_);
  }
  void TearDown() override { fs::remove_all(base_); }
  fs::path base_;
};

TEST(StateFolder, TheUsersStateFolderElseTheDefaultUnderHome) {
  struct Case {
    const char* state_home;
    const char* home;
    const char* folder;
  };
  const Case cases[] = {
      {"/home/u/state", "/home/u", "/home/u/state/pulsator"},
      {"", "/home/u", "/home/u/.local/state/pulsator"},
      // A relative $XDG_STATE_HOME is invalid and ignored.
      {"state", "/home/u", "/home/u/.local/state/pulsator"},
      // No absolute folder at all: nothing is kept.
      {"", "", ""},
      {"", "home", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StateFolderFor(c.state_home, c.home), c.folder) << c.state_home << " / " << c.home;
}

TEST_F(StateFileTest, WrittenWholeForTheUserAloneInFoldersOfTheirOwn) {
  const mode_t old_mask = umask(0);  // a lax umask must not widen the file
  const fs::path file = base_ / "a" / "b" / "token";
  EXPECT_FALSE(WriteStateFile(file.string(), "first\n"));
  EXPECT_FALSE(WriteStateFile(file.string(), "second\n"));
  umask(old_mask);
  EXPECT_EQ(Slurp(file), "second\n");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  for (const fs::path& folder : {base_ / "a", base_ / "a" / "b"})
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
  // Nothing of the writes left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(base_ / "a" / "b"), fs::directory_iterator()), 1);
  EXPECT_EQ(ReadStateFile(file.string(), 100), "second\n");
}

TEST_F(StateFileTest, ALinkInItsPlaceIsNeitherReadNorWrittenThrough) {
  const fs::path victim = base_ / "victim";
  const fs::path file = base_ / "token";
  std::ofstream(victim) << "precious\n";
  fs::create_symlink(victim, file);
  EXPECT_EQ(ReadStateFile(file.string(), 100), std::nullopt);
  EXPECT_FALSE(WriteStateFile(file.string(), "token\n"));
  EXPECT_EQ(Slurp(victim), "precious\n");
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file)));
  EXPECT_EQ(Slurp(file), "token\n");
}

TEST_F(StateFileTest, WhatIsNoSmallPlainFileReadsAsNone) {
  const fs::path large = base_ / "large";
  std::ofstream(large) << std::string(101, 'x');
  EXPECT_EQ(ReadStateFile(large.string(), 100), std::nullopt);
  EXPECT_EQ(ReadStateFile((base_ / "missing").string(), 100), std::nullopt);
  EXPECT_EQ(ReadStateFile(base_.string(), 100), std::nullopt);  // a folder
  EXPECT_FALSE(RemoveStateFile(large.string()));
  EXPECT_FALSE(fs::exists(large));
  EXPECT_FALSE(RemoveStateFile((base_ / "missing").string()));
}

TEST_F(StateFileTest, AFolderThatCannotBeMadeIsReported) {
  std::ofstream(base_ / "plain") << "";
  EXPECT_TRUE(WriteStateFile((base_ / "plain" / "token").string(), "x\n"));
}

}  // namespace
}  // namespace pulsator::posix
