// Process services and the download of the POSIX back end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/x11/curl_download.h"
#include "platform/x11/posix_process.h"

namespace pulsator::posix {
namespace {

namespace fs = std::filesystem;

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pulsator-posix-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(CommandLine, SplitsOnBlanksAsAnUnquotedWindowsLine) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"Update.exe [URL]http://h/P.exe [PATH]P.exe", {"Update.exe", "[URL]http://h/P.exe", "[PATH]P.exe"}},
      {"  a\t b  ", {"a", "b"}},
      {"[PATH]My Tool.exe", {"[PATH]My", "Tool.exe"}},  // no quotes: a blank splits
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST(ExecutablePaths, NameTheRunningTestProgram) {
  std::string dir = ExecutableDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_EQ(ExecutableName(), "posix_process_tests");
  EXPECT_TRUE(fs::exists(fs::path(dir) / "posix_process_tests"));
}

TEST_F(TempDir, StartProcessRunsWithoutWaitingAndReportsAMissingProgram) {
  // A program named without a folder is found in the current directory.
  fs::path script = dir_ / "starter";
  std::ofstream(script) << "#!/bin/sh\nsleep 0.2\ntouch \"$1\"\n";
  fs::permissions(script, fs::perms::owner_all);
  fs::path marker = dir_ / "started";
  fs::path old_cwd = fs::current_path();
  fs::current_path(dir_);
  bool started = StartProcess("starter\t" + marker.string());
  fs::current_path(old_cwd);
  ASSERT_TRUE(started);
  EXPECT_FALSE(fs::exists(marker));  // not waited for
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_FALSE(StartProcess((dir_ / "no-such-program").string() + " arg"));
  EXPECT_FALSE(StartProcess("   "));
}

TEST_F(TempDir, DownloadLeavesTheFileOnlyWhenComplete) {
  fs::path source = dir_ / "source.bin";
  std::ofstream(source) << "updater";
  fs::path target = dir_ / "Update.exe";
  ASSERT_TRUE(DownloadToFile("file://" + source.string(), target.string()));
  std::ifstream in(target);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "updater");

  fs::path failed = dir_ / "Missing.exe";
  EXPECT_FALSE(DownloadToFile("file://" + (dir_ / "absent").string(), failed.string()));
  EXPECT_FALSE(fs::exists(failed));
  // No temporary file is left behind either.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 2);  // source.bin and Update.exe
}

}  // namespace
}  // namespace pulsator::posix
