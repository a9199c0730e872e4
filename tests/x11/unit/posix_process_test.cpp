// Process services and the download of the POSIX back end.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/linux/update/curl_download.h"
#include "platform/linux/posix/posix_process.h"
#include "local_https_server.h"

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

// The download against the tests' own https server (one for the suite: its
// authority takes seconds to make).
class DownloadTest : public TempDir {
 protected:
  static void SetUpTestSuite() {
    server_folder_ = fs::temp_directory_path() / ("pulsator-https-" + std::to_string(getpid()));
    server_ = std::make_unique<test::LocalHttpsServer>(server_folder_);
  }
  static void TearDownTestSuite() {
    server_.reset();
    fs::remove_all(server_folder_);
  }
  void SetUp() override {
    TempDir::SetUp();
    server_->SetControl("{}");
  }
  DownloadResult Fetch(const std::string& url, const fs::path& target, std::uint64_t max_bytes = 1 << 20) {
    DownloadOptions options;
    options.ca_file = server_->CaFile();
    options.max_bytes = max_bytes;
    return Download(url, target.string(), options);
  }
  // The files in the download's folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static inline fs::path server_folder_;
  static inline std::unique_ptr<test::LocalHttpsServer> server_;
};

TEST_F(DownloadTest, LeavesTheFileOnlyWhenComplete) {
  server_->Serve("/Update.exe", "updater");
  fs::path target = dir_ / "Update.exe";
  DownloadResult fetched = Fetch(server_->Url("/Update.exe"), target);
  ASSERT_TRUE(fetched.ok) << fetched.problem;
  std::ifstream in(target);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "updater");

  fs::path failed = dir_ / "Missing.exe";
  EXPECT_FALSE(Fetch(server_->Url("/absent"), failed).ok);
  EXPECT_FALSE(fs::exists(failed));
  // No temporary file is left behind either.
  EXPECT_EQ(Files(), std::vector<std::string>{"Update.exe"});
}

TEST_F(DownloadTest, TakesNothingButHttpsNotEvenAtTheFirstAddress) {
  fs::path source = dir_ / "source.bin";
  std::ofstream(source) << "updater";
  fs::path target = dir_ / "Update.exe";
  for (const std::string& url : {"file://" + source.string(), std::string("http://127.0.0.1:9/Update.exe"),
                                 std::string("ftp://127.0.0.1:9/Update.exe")}) {
    DownloadResult result = Fetch(url, target);
    EXPECT_FALSE(result.ok) << url;
    EXPECT_NE(result.problem.find("not supported"), std::string::npos) << url << ": " << result.problem;
    EXPECT_FALSE(fs::exists(target)) << url;
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"source.bin"});
}

TEST_F(DownloadTest, AnAnswerLongerThanTheLimitFailsWhetherOrNotTheServerAnnouncesItsSize) {
  const std::string body(3000, 'x');
  server_->Serve("/sized", body);
  server_->Serve("/unsized", body);
  server_->SetControl(R"({"unsized": {"/unsized": true}})");
  struct Case { const char* path; std::uint64_t max_bytes; bool ok; };
  const Case cases[] = {
      {"/sized", 2999, false}, {"/sized", 3000, true}, {"/unsized", 2999, false},
      {"/unsized", 1024, false}, {"/unsized", 3000, true},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.path) + " up to " + std::to_string(c.max_bytes);
    fs::path target = dir_ / "Update.exe";
    fs::remove(target);
    DownloadResult result = Fetch(server_->Url(c.path), target, c.max_bytes);
    EXPECT_EQ(result.ok, c.ok) << what << ": " << result.problem;
    if (c.ok) {
      EXPECT_EQ(fs::file_size(target), body.size()) << what;
    } else {
      EXPECT_EQ(result.problem, "the answer is larger than " + std::to_string(c.max_bytes) + " bytes") << what;
      EXPECT_TRUE(Files().empty()) << what << ": left " << (Files().empty() ? "" : Files()[0]);
    }
  }
}

TEST_F(DownloadTest, AnOptionLibcurlRefusesStopsTheDownloadBeforeItRuns) {
  server_->Serve("/Update.exe", "updater");
  fs::path target = dir_ / "Update.exe";
  // No size limit libcurl can hold (it takes a signed 64-bit number).
  DownloadResult result = Fetch(server_->Url("/Update.exe"), target, UINT64_MAX);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.problem.rfind("libcurl refused a setting of the download: ", 0), 0u) << result.problem;
  EXPECT_TRUE(Files().empty());
}

TEST_F(DownloadTest, AProcessEndingMidwayRemovesThePartialFileAtOnceAndNothingLandsLater) {
  server_->Serve("/slow", std::string(64 * 1024, 'x'));
  server_->SetControl(R"({"trickle": {"/slow": 0.2}})");
  PartialDownloads partial;
  fs::path target = dir_ / "Update.exe";
  DownloadResult result;
  std::thread transfer([&] {
    DownloadOptions options;
    options.ca_file = server_->CaFile();
    options.max_bytes = 1 << 20;
    options.partial_files = &partial;
    result = Download(server_->Url("/slow"), target.string(), options);
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Files().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(Files().size(), 1u) << "the download never began";
  EXPECT_EQ(Files()[0].rfind("Update.exe.part", 0), 0u) << Files()[0];
  partial.RemoveAll();
  EXPECT_TRUE(Files().empty()) << "left at once: " << Files()[0];
  transfer.join();  // the transfer runs to its end, unaware
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.cancelled);
  EXPECT_TRUE(Files().empty()) << "put in place after the end: " << Files()[0];
}

}  // namespace
}  // namespace pulsator::posix
