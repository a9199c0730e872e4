// Process services and the download of the POSIX back end.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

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
#include "platform/linux/posix/file_copy.h"
#include "platform/linux/posix/posix_process.h"
#include "platform/linux/posix/private_copy.h"
#include "release/release_statement.h"
#include "local_https_server.h"
#include "unblocked_pipe.h"

namespace {

// A file that someone puts under a name at the moment a chmod() of that
// name comes (tests set it; the library's chmod runs afterwards).
struct SwapOnChmod {
  std::string name, planted;
};
SwapOnChmod swap_on_chmod;

}  // namespace

// Takes the place of the C library's chmod() in this test program.
extern "C" int chmod(const char* path, mode_t mode) {
  using Chmod = int (*)(const char*, mode_t);
  static auto real = reinterpret_cast<Chmod>(dlsym(RTLD_NEXT, "chmod"));
  if (!swap_on_chmod.name.empty() && swap_on_chmod.name == path)
    std::rename(swap_on_chmod.planted.c_str(), path);
  return real(path, mode);
}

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

// The files the update takes in (the updater to check and run, the old
// program to keep): a regular file within the limit, or nothing is copied.
static_assert(kMaxPrivateCopyBytes == kMaxReleaseFileSize, "a release file is copied whole");

TEST_F(TempDir, AFileIsCopiedOnlyWhenItIsARegularFileWithinTheLimit) {
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  std::ofstream(dir_ / "sparse").close();
  fs::resize_file(dir_ / "sparse", std::uintmax_t{2} << 30);  // takes no room, unread
  std::ofstream(dir_ / "small") << "12345678";
  struct Case {
    const char* name;
    std::uint64_t max_bytes;
    std::errc error;
  };
  const Case cases[] = {
      {"pipe", kMaxPrivateCopyBytes, std::errc::invalid_argument},
      {"sparse", kMaxPrivateCopyBytes, std::errc::file_too_large},
      {"small", 7, std::errc::file_too_large},
  };
  for (const Case& c : cases) {
    std::string path = (dir_ / c.name).string();
    std::error_code error, copy_error;
    std::unique_ptr<PrivateCopy> copy;
    auto started = std::chrono::steady_clock::now();
    bool unaided = test::ReturnsWithoutAWriter((dir_ / "pipe").string(), [&] {
      copy = PrivateCopy::Make(path, c.max_bytes, error);
      copy_error = CopyToNewFile(path, (dir_ / "backup").string(), c.max_bytes);
    });
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(unaided) << c.name << ": waited for a writer";
    EXPECT_EQ(copy, nullptr) << c.name;
    EXPECT_EQ(error, std::make_error_code(c.error)) << c.name << ": " << error.message();
    EXPECT_EQ(copy_error, std::make_error_code(c.error)) << c.name << ": " << copy_error.message();
    EXPECT_LT(took.count(), 2.0) << c.name << ": refused only after reading";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"pipe", "small", "sparse"})) << c.name << ": nothing copied";
  }
  std::error_code error;
  EXPECT_NE(PrivateCopy::Make((dir_ / "small").string(), 8, error), nullptr) << error.message();
  EXPECT_FALSE(CopyToNewFile((dir_ / "small").string(), (dir_ / "backup").string(), 8));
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
  // The download with `options`, abandoned after `patience` should it not
  // end by itself; how long it took.
  std::chrono::duration<double> FetchWithin(const std::string& url, const fs::path& target,
                                            DownloadOptions options, std::chrono::seconds patience,
                                            DownloadResult& result) {
    std::atomic<bool> cancel{false};
    options.ca_file = server_->CaFile();
    options.cancel = &cancel;
    auto start = std::chrono::steady_clock::now();
    std::thread watchdog([&] {
      while (!cancel && std::chrono::steady_clock::now() - start < patience)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      cancel = true;
    });
    result = Download(url, target.string(), options);
    auto took = std::chrono::steady_clock::now() - start;
    cancel = true;
    watchdog.join();
    return took;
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

TEST_F(DownloadTest, ARedirectWithAnEndlessBodyFailsWithinTheLimit) {
  server_->Serve("/Update.exe", "updater");
  server_->SetControl(R"({"endless_redirect": {"/endless": ")" + server_->Url("/Update.exe") + R"("}})");
  fs::path target = dir_ / "Update.exe";
  DownloadOptions options;
  options.max_bytes = 1 << 20;
  DownloadResult result;
  auto took = FetchWithin(server_->Url("/endless"), target, options, std::chrono::seconds(30), result);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.cancelled) << "it did not end by itself; " << took.count() << " s";
  EXPECT_EQ(result.problem, "the answer is larger than 1048576 bytes");
  EXPECT_TRUE(Files().empty());
}

TEST_F(DownloadTest, AStalledOrDrippingServerEndsTheDownloadAtItsTimeLimits) {
  server_->Serve("/stalled", "updater");
  server_->Serve("/dripping", std::string(1 << 20, 'x'));  // 8 KiB each 0.2 s: 26 s
  server_->SetControl(R"({"stall": {"/stalled": 60}, "trickle": {"/dripping": 0.2}})");
  struct Case {
    const char* path;
    long low_speed_seconds, time_limit_seconds;
    const char* problem_begins;
  };
  const Case cases[] = {
      {"/stalled", 2, 3600, "Operation too slow"},
      // Fast enough for the low-speed limit, not for the time limit.
      {"/dripping", 2, 3, "Operation timed out"},
  };
  for (const Case& c : cases) {
    fs::path target = dir_ / "Update.exe";
    DownloadOptions options;
    options.max_bytes = 2 << 20;
    options.low_speed_seconds = c.low_speed_seconds;
    options.time_limit_seconds = c.time_limit_seconds;
    DownloadResult result;
    auto took = FetchWithin(server_->Url(c.path), target, options, std::chrono::seconds(20), result);
    EXPECT_FALSE(result.ok) << c.path;
    EXPECT_FALSE(result.cancelled) << c.path << " did not end by itself";
    EXPECT_EQ(result.problem.rfind(c.problem_begins, 0), 0u) << c.path << ": " << result.problem;
    EXPECT_LT(took.count(), 10) << c.path;
    EXPECT_TRUE(Files().empty()) << c.path;
  }
}

TEST_F(DownloadTest, TheFileIsExecutableAsItTakesItsNameAndNothingChangesItByNameAfterwards) {
  server_->Serve("/Update.exe", "updater");
  fs::path target = dir_ / "Update.exe";
  // Put in the target's place by someone else should the download change
  // the target by its name after the rename.
  fs::path planted = dir_ / "planted";
  std::ofstream(planted) << "planted";
  fs::permissions(planted, fs::perms::owner_read | fs::perms::owner_write);
  swap_on_chmod = {target.string(), planted.string()};
  DownloadResult result = Fetch(server_->Url("/Update.exe"), target);
  swap_on_chmod = {};
  ASSERT_TRUE(result.ok) << result.problem;
  std::ifstream in(target);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "updater") << "the download was swapped after its rename";
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  EXPECT_EQ(fs::status(planted).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
      << "a file planted under the name was made executable";
}

}  // namespace
}  // namespace pulsator::posix
