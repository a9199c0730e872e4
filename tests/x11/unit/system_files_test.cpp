// The system's file services on Linux, which the tool and the updater share
// (platform/system_files.h), on real files.
#include "platform/system_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "unblocked_pipe.h"

namespace pulsator::system {
namespace {

namespace fs = std::filesystem;

class SystemFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pulsator-system-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  SystemFiles files_;  // the role object hands out the same functions
};

TEST_F(SystemFilesTest, OnlyAPlainFileExists) {
  Write("plain", "x");
  fs::create_directory(Path("folder"));
  fs::create_symlink(Path("plain"), Path("link to plain"));
  fs::create_symlink(Path("missing"), Path("dangling link"));
  struct Case { const char* name; bool exists; };
  const Case cases[] = {{"plain", true}, {"folder", false}, {"missing", false},
                        {"link to plain", true}, {"dangling link", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(Path(c.name)), c.exists) << c.name;
    EXPECT_EQ(files_.FileExists(Path(c.name)), c.exists) << c.name;
  }
}

TEST_F(SystemFilesTest, ASmallReadTakesTheWholeFileUpToTheLimitAndNothingLonger) {
  Write("signature", "statement");
  EXPECT_EQ(ReadSmallFile(Path("signature"), 100), "statement");
  EXPECT_EQ(ReadSmallFile(Path("signature"), 9), "statement") << "exactly the limit";
  EXPECT_EQ(ReadSmallFile(Path("signature"), 8), std::nullopt) << "one byte longer";
  EXPECT_EQ(ReadSmallFile(Path("missing"), 100), std::nullopt);
}

TEST_F(SystemFilesTest, ASmallReadTakesOnlyARegularFileAndNeverWaitsOnAPipe) {
  ASSERT_EQ(mkfifo(Path("pipe.sig").c_str(), 0600), 0);
  std::optional<std::string> read = "not read";
  EXPECT_TRUE(test::ReturnsWithoutAWriter(Path("pipe.sig"), [&] { read = ReadSmallFile(Path("pipe.sig"), 1024); }))
      << "the read waited for a writer";
  EXPECT_EQ(read, std::nullopt);
  fs::create_symlink("/dev/zero", Path("device.sig"));
  EXPECT_EQ(ReadSmallFile(Path("device.sig"), 1024), std::nullopt);
  fs::create_directory(Path("folder.sig"));
  EXPECT_EQ(ReadSmallFile(Path("folder.sig"), 1024), std::nullopt);
  // A huge file that takes no room: refused by its size, unread.
  std::ofstream(Path("sparse.sig")).close();
  fs::resize_file(Path("sparse.sig"), std::uintmax_t{2} << 30);
  EXPECT_EQ(ReadSmallFile(Path("sparse.sig"), 1024), std::nullopt);
}

TEST_F(SystemFilesTest, CreatingEmptiesAPlainFileAndNeverWritesThroughALink) {
  Write("Pulsator.ini", "[Settings]\n");
  ASSERT_TRUE(CreateEmptyFile(Path("Pulsator.ini")));
  EXPECT_EQ(fs::file_size(Path("Pulsator.ini")), 0u);
  ASSERT_TRUE(CreateEmptyFile(Path("new.ini")));
  EXPECT_TRUE(fs::is_regular_file(Path("new.ini")));

  Write("victim", "keep me");
  fs::create_symlink(Path("victim"), Path("planted.ini"));
  EXPECT_FALSE(CreateEmptyFile(Path("planted.ini")));
  EXPECT_EQ(Read("victim"), "keep me");

  ASSERT_EQ(mkfifo(Path("pipe.ini").c_str(), 0600), 0);
  EXPECT_FALSE(CreateEmptyFile(Path("pipe.ini"))) << "a pipe is refused, not waited on";
}

TEST_F(SystemFilesTest, RemovingIsDoneWhenTheFileIsGoneAlsoWhenItWasNeverThere) {
  Write("Update.new", "x");
  EXPECT_TRUE(RemoveFile(Path("Update.new")));
  EXPECT_FALSE(fs::exists(Path("Update.new")));
  EXPECT_TRUE(RemoveFile(Path("Update.new"))) << "gone already";
}

TEST_F(SystemFilesTest, RelativeNamesAreTakenFromTheCurrentDirectory) {
  Write("Pulsator.ini", "x");
  fs::path previous = fs::current_path();
  fs::current_path(dir_);
  EXPECT_EQ(CurrentDirectory(), dir_.string());
  EXPECT_TRUE(FileExists("Pulsator.ini"));
  EXPECT_EQ(ReadSmallFile("Pulsator.ini", 10), "x");
  EXPECT_TRUE(RemoveFile("Pulsator.ini"));
  fs::current_path(previous);
  EXPECT_FALSE(fs::exists(Path("Pulsator.ini")));
}

}  // namespace
}  // namespace pulsator::system
