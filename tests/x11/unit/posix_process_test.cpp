// Process services and the download of the POSIX back end.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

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

TEST_F(TempDir, SpawnRunsWithoutWaitingAndReportsAMissingProgram) {
  // A program named without a folder is found in the working directory.
  fs::path script = dir_ / "starter";
  std::ofstream(script) << "#!/bin/sh\nsleep 0.2\ntouch \"$1\"\n";
  fs::permissions(script, fs::perms::owner_all);
  fs::path marker = dir_ / "started";
  bool started = Spawn({-1, ProgramBeside("starter", dir_.string())},
                       SplitCommandLine("starter\t" + marker.string()), dir_.string());
  ASSERT_TRUE(started);
  EXPECT_FALSE(fs::exists(marker));  // not waited for
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_FALSE(Spawn({-1, (dir_ / "no-such-program").string()}, {"no-such-program", "arg"}, {}));
  EXPECT_FALSE(Spawn({-1, script.string()}, SplitCommandLine("   "), {}));
}

TEST_F(TempDir, AProgramBesideThatCannotRunIsNeverLookedForAlongPath) {
  // Not executable beside us, and one of the same name on PATH.
  fs::path beside = dir_ / "pulsator-update";
  std::ofstream(beside) << "#!/bin/sh\ntouch ran-beside\n";
  fs::permissions(beside, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(dir_ / "bin");
  fs::path on_path = dir_ / "bin" / "pulsator-update";
  std::ofstream(on_path) << "#!/bin/sh\ntouch ran-from-path\n";
  fs::permissions(on_path, fs::perms::owner_all);
  std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir_ / "bin").c_str(), 1);
  bool started = Spawn({-1, ProgramBeside("pulsator-update", dir_.string())}, {"pulsator-update"}, dir_.string());
  bool started_file = StartProgramFile("pulsator-update", dir_.string());
  setenv("PATH", saved_path.c_str(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(started);
  EXPECT_FALSE(started_file);
  EXPECT_FALSE(fs::exists(dir_ / "ran-from-path")) << "a program from PATH ran";
}

TEST_F(TempDir, AStartedProgramDoesNotKeepTheRealtimeTimeLimit) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &saved), 0);
  // As the clicking thread's priority leaves it.
  rlimit capped{100'000, std::min<rlim_t>(saved.rlim_max, 200'000)};
  ASSERT_EQ(setrlimit(RLIMIT_RTTIME, &capped), 0);
  fs::path script = dir_ / "limits";
  std::ofstream(script) << "#!/bin/sh\ngrep 'Max realtime timeout' /proc/$$/limits > child-limits\n";
  fs::permissions(script, fs::perms::owner_all);
  bool started = StartProgramFile("limits", dir_.string());
  // Raising a hard limit again takes privilege; what this process may, the child may.
  bool may_raise = setrlimit(RLIMIT_RTTIME, &saved) == 0;
  ASSERT_TRUE(started);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::error_code missing;
  while ((!fs::exists(dir_ / "child-limits") || fs::file_size(dir_ / "child-limits", missing) == 0) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(dir_ / "child-limits");
  std::string name, soft, hard;
  for (int i = 0; i < 3; ++i) in >> name;  // "Max realtime timeout"
  in >> soft >> hard;
  if (saved.rlim_max == RLIM_INFINITY && may_raise) {
    EXPECT_EQ(soft, "unlimited");
    EXPECT_EQ(hard, "unlimited");
  } else {
    EXPECT_EQ(soft, hard) << "the soft limit stays below what the child may have";
  }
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
