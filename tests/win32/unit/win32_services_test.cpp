// The Windows platform's system services, on the real API (under Wine in CI),
// in a folder whose name is not ASCII: the program's paths are UTF-8.
#include "local_http_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_files.h"
#include "platform/system_signatures.h"
#include "platform/win32/files/held_file.h"
#include "platform/win32/text.h"
#include "platform/win32/update/web_download.h"
#include "platform/win32/win32_platform.h"
#include "release/release_statement.h"

namespace pulsator::win32 {
namespace {

namespace fs = std::filesystem;

// "Ünïcødé 测试"
const std::wstring kUnicodeName = L"\u00DCn\u00EFc\u00F8d\u00E9 \u6D4B\u8BD5";

std::string Utf8(const fs::path& path) { return Narrow(path.wstring()); }

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder = fs::temp_directory_path() /
             (L"pulsator-win32-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::wstring(test.begin(), test.end())) /
             kUnicodeName;
    fs::create_directories(folder);
    ini = Utf8(folder / L"Test.ini");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder.parent_path(), ignored);
  }
  std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Win32Platform platform;
  fs::path folder;
  std::string ini;  // UTF-8
};

// The separator a user picked in the regional settings wins over the C
// library's "." (the program never changes its C locale).
TEST_F(ServicesTest, TheDecimalSeparatorIsTheOneInTheUsersRegionalSettings) {
  struct UsersSeparator {  // the user's own setting comes back whatever happens
    wchar_t before[8] = {};
    UsersSeparator() { GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, before, 8); }
    ~UsersSeparator() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, before); }
  } kept;
  ASSERT_NE(kept.before[0], L'\0');
  // A comma, the Arabic decimal mark (not ASCII), and the point again.
  for (const wchar_t* chosen : {L",", L"\u066B", L"."}) {
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, chosen));
    EXPECT_EQ(platform.DecimalSeparator(), Narrow(chosen));
  }
}

// The group separator too: what typed numbers may carry between digits.
TEST_F(ServicesTest, TheGroupSeparatorIsTheOneInTheUsersRegionalSettings) {
  struct UsersSeparator {
    wchar_t before[8] = {};
    UsersSeparator() { GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, before, 8); }
    ~UsersSeparator() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, before); }
  } kept;
  ASSERT_NE(kept.before[0], L'\0');
  // A point, an apostrophe, a no-break space (not ASCII), and the comma again.
  for (const wchar_t* chosen : {L".", L"'", L"\u00A0", L","}) {
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, chosen));
    EXPECT_EQ(platform.GroupSeparator(), Narrow(chosen));
  }
}

TEST_F(ServicesTest, ProfileStringsRoundTripAndAMissingKeyIsEmpty) {
  ASSERT_FALSE(platform.WriteProfileStrings("Settings", {{"IntervalLeft", "50"}, {"Beep", "0"}}, ini));
  ASSERT_FALSE(platform.WriteProfileStrings("Settings", {{"IntervalLeft", "75"}}, ini));
  EXPECT_TRUE(fs::exists(folder / L"Test.ini")) << "written in the folder of that name";
  EXPECT_EQ(platform.ReadProfileString("Settings", "IntervalLeft", ini), "75");
  EXPECT_EQ(platform.ReadProfileString("Settings", "Beep", ini), "0");
  EXPECT_EQ(platform.ReadProfileString("Settings", "Nothing", ini), "");
  EXPECT_EQ(platform.ReadProfileString("Other", "Beep", ini), "");
}

TEST_F(ServicesTest, KeysAreWrittenInTheOrderGivenAndAReplacedKeyKeepsItsLine) {
  ASSERT_FALSE(platform.WriteProfileStrings(
      "Settings", {{"IntervalLeft", "50"}, {"IntervalRight", "60"}, {"Beep", "0"}}, ini));
  ASSERT_FALSE(platform.WriteProfileStrings("Settings", {{"Minimized", "1"}, {"IntervalLeft", "75"}},
                                            ini));
  std::string text = Slurp(folder / L"Test.ini");
  size_t left = text.find("IntervalLeft=75"), right = text.find("IntervalRight=60"),
         beep = text.find("Beep=0"), minimized = text.find("Minimized=1");
  ASSERT_NE(left, std::string::npos) << text;
  ASSERT_NE(minimized, std::string::npos) << text;
  EXPECT_LT(left, right);
  EXPECT_LT(right, beep);
  EXPECT_LT(beep, minimized) << "a new key goes at the end of its section";
  EXPECT_EQ(text.find("IntervalLeft=50"), std::string::npos);
}

TEST_F(ServicesTest, AtMost149CharactersOfAValueAreRead) {
  std::string long_value(200, 'x');
  ASSERT_FALSE(platform.WriteProfileStrings("Settings", {{"Long", long_value}}, ini));
  EXPECT_EQ(platform.ReadProfileString("Settings", "Long", ini), std::string(149, 'x'));
}

TEST_F(ServicesTest, AFileThatCannotBeWrittenReportsWhy) {
  std::string unreachable = Utf8(folder / L"missing" / L"Test.ini");
  std::error_code error =
      platform.WriteProfileStrings("Settings", {{"Beep", "0"}, {"Minimized", "1"}}, unreachable);
  EXPECT_TRUE(error);
  EXPECT_EQ(error.category(), std::system_category());
  EXPECT_FALSE(fs::exists(folder / L"missing" / L"Test.ini"));
  EXPECT_EQ(platform.ReadProfileString("Settings", "Beep", unreachable), "");
}

TEST_F(ServicesTest, FilesAreCreatedEmptiedAndFoundAlsoByRelativeName) {
  fs::path file = folder / L"Update.exe";
  EXPECT_FALSE(system::FileExists(Utf8(file)));
  { std::ofstream(file) << "old content"; }
  ASSERT_TRUE(system::CreateEmptyFile(Utf8(file)));
  EXPECT_TRUE(system::FileExists(Utf8(file)));
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_FALSE(system::FileExists(Utf8(folder))) << "a folder is no file";

  ASSERT_TRUE(system::CreateEmptyFile(Utf8(folder / L"\u65B0.ini")));
  EXPECT_TRUE(fs::exists(folder / L"\u65B0.ini")) << "a file name in any script";

  fs::path previous = fs::current_path();
  fs::current_path(folder);
  EXPECT_TRUE(system::FileExists("Update.exe"));
  EXPECT_FALSE(system::FileExists("Missing.exe"));
  EXPECT_EQ(system::CurrentDirectory(), Utf8(fs::current_path()));
  fs::current_path(previous);
}

TEST_F(ServicesTest, TheExecutableIsNamedWithoutExtensionAndItsFolderWithoutSeparator) {
  EXPECT_EQ(platform.ExecutableName(), "win32_tests");
  std::string directory = platform.ExecutableDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), '\\');
  EXPECT_TRUE(system::FileExists(directory + "\\win32_tests.exe"));
}

TEST_F(ServicesTest, StartingAProgramThatDoesNotExistFails) {
  std::vector<std::optional<Sha256Digest>> checked;
  auto accept = [&](const std::optional<Sha256Digest>& sha256) {
    checked.push_back(sha256);
    return true;
  };
  EXPECT_EQ(platform.StartCheckedProgram(Utf8(folder / L"NoSuchUpdater.exe"), "NoSuchUpdater.exe [URL]x [PATH]y",
                                         "", accept),
            CheckedStart::NotStarted);
  EXPECT_EQ(checked, std::vector<std::optional<Sha256Digest>>{std::nullopt}) << "nothing to read";
}

TEST_F(ServicesTest, ACheckedProgramCannotBeChangedReplacedOrDeletedUntilItStarts) {
  fs::path file = folder / L"Update.exe";
  std::ofstream(file, std::ios::binary) << "checked bytes";
  std::optional<Sha256Digest> checked;
  CheckedStart start = platform.StartCheckedProgram(
      Utf8(file), "Update.exe", "", [&](const std::optional<Sha256Digest>& sha256) {
        checked = sha256;
        HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "opened for writing while it was checked";
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        EXPECT_FALSE(MoveFileExW(file.c_str(), (folder / L"moved.exe").c_str(), MOVEFILE_REPLACE_EXISTING))
            << "renamed while it was checked";
        std::ofstream(folder / L"planted.exe", std::ios::binary) << "planted";
        EXPECT_FALSE(MoveFileExW((folder / L"planted.exe").c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING))
            << "replaced while it was checked";
        EXPECT_FALSE(DeleteFileW(file.c_str())) << "deleted while it was checked";
        return false;
      });
  EXPECT_EQ(start, CheckedStart::Refused);
  EXPECT_EQ(checked, system::FileSha256(Utf8(file)));
  EXPECT_TRUE(DeleteFileW(file.c_str())) << "still held after the start";
}

TEST_F(ServicesTest, TheCheckedFileItselfStartsWhateverTheCommandLineCallsIt) {
  // Any program will do; the system's command interpreter writes a file.
  wchar_t system_folder[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(system_folder, MAX_PATH), 0u);
  fs::path interpreter = fs::path(system_folder) / L"cmd.exe";
  CheckedStart start = platform.StartCheckedProgram(
      Utf8(interpreter), "NoSuchUpdater.exe /c echo ran>started-by", Utf8(folder),
      [](const std::optional<Sha256Digest>& sha256) { return sha256.has_value(); });
  EXPECT_EQ(start, CheckedStart::Started);
  for (int i = 0; i < 100 && !fs::exists(folder / L"started-by"); ++i) Sleep(50);
  EXPECT_TRUE(fs::exists(folder / L"started-by")) << "the checked program did not run";
}

// Far beyond what the test servers send.
constexpr std::uint64_t kAnySize = 1 << 20;

TEST_F(ServicesTest, ADownloadFillsTheFileOrLeavesNoFile) {
  fs::path source = folder / L"source.bin";
  { std::ofstream(source, std::ios::binary) << "updater bytes"; }
  fs::path target = folder / L"Update.exe";
  std::string url = "file:///" + Narrow(source.generic_wstring());
  ASSERT_TRUE(platform.DownloadToFile(url, Utf8(target), kAnySize));
  EXPECT_EQ(Slurp(target), "updater bytes");

  fs::path failed = folder / L"Failed.exe";
  EXPECT_FALSE(platform.DownloadToFile("file:///" + Narrow((folder / L"absent.bin").generic_wstring()),
                                       Utf8(failed), kAnySize));
  EXPECT_FALSE(system::FileExists(Utf8(failed)));
}

// The updater on the server may change while an old copy sits in a cache:
// every download asks the server itself and takes its answer.
TEST_F(ServicesTest, AnHttpDownloadAlwaysFetchesTheServersNewestCopy) {
  testing::LocalHttpServer server;
  ASSERT_TRUE(server.Works());
  fs::path target = folder / L"Update.exe";
  ASSERT_TRUE(platform.DownloadToFile(server.Url("/Update.exe"), Utf8(target), kAnySize));
  EXPECT_EQ(Slurp(target), "copy 1");
  ASSERT_TRUE(platform.DownloadToFile(server.Url("/Update.exe"), Utf8(target), kAnySize));
  EXPECT_EQ(Slurp(target), "copy 2") << "the second answer, not the cached first one";
  std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (std::string head : requests) {
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    EXPECT_NE(head.find("\r\npragma: no-cache"), std::string::npos)
        << "caching proxies are told to ask the server:\n" << head;
  }
}

TEST_F(ServicesTest, AnHttpErrorIsNoDownloadAndLeavesNoFile) {
  testing::LocalHttpServer server;
  ASSERT_TRUE(server.Works());
  fs::path target = folder / L"Update.exe";
  { std::ofstream(target) << "an old updater"; }
  EXPECT_FALSE(platform.DownloadToFile(server.Url("/Missing.exe"), Utf8(target), kAnySize))
      << "a 404 page is no updater";
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(ServicesTest, AnAnswerLongerThanTheLimitFailsWhetherOrNotTheServerAnnouncesItsSize) {
  testing::LocalHttpServer server;
  ASSERT_TRUE(server.Works());
  const std::uint64_t size = testing::LocalHttpServer::kLongAnswerSize;
  struct Case { const char* path; std::uint64_t max_bytes; bool ok; };
  const Case cases[] = {
      {"/Sized.exe", size - 1, false}, {"/Sized.exe", size, true},
      {"/Unsized.exe", size - 1, false}, {"/Unsized.exe", 1024, false}, {"/Unsized.exe", size, true},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.path) + " up to " + std::to_string(c.max_bytes);
    fs::path target = folder / L"Update.exe";
    EXPECT_EQ(platform.DownloadToFile(server.Url(c.path), Utf8(target), c.max_bytes), c.ok) << what;
    EXPECT_EQ(fs::exists(target), c.ok) << what;
    if (c.ok) EXPECT_EQ(fs::file_size(target), size) << what;
    fs::remove(target);
    EXPECT_TRUE(fs::is_empty(folder)) << what << ": a file is left";
  }
}

// The download with `control`, abandoned after 20 s should it not end by
// itself; how long it took.
double FetchWithin(const std::string& url, const fs::path& target, FetchControl control, FetchResult& result) {
  std::atomic<bool> cancel{false};
  control.cancel = &cancel;
  auto start = std::chrono::steady_clock::now();
  std::thread watchdog([&] {
    while (!cancel && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    cancel = true;
  });
  result = DownloadFile(url, Utf8(target), control);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  cancel = true;
  watchdog.join();
  return took.count();
}

TEST_F(ServicesTest, ADrippingServerEndsTheDownloadAtItsTimeLimit) {
  testing::LocalHttpServer server;
  ASSERT_TRUE(server.Works());
  fs::path target = folder / L"Update.exe";
  FetchControl control;
  control.max_bytes = kAnySize;
  control.low_speed_seconds = 2;
  // 10 000 bytes a second: fast enough for the low-speed limit, not for the
  // time limit (the whole answer takes 10 s).
  control.time_limit_seconds = 3;
  FetchResult result;
  double took = FetchWithin(server.Url("/Dripping.exe"), target, control, result);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.cancelled) << "it did not end by itself";
  EXPECT_EQ(result.problem, "the download took longer than 3 seconds");
  EXPECT_LT(took, 6) << result.problem;
  EXPECT_TRUE(fs::is_empty(folder)) << "a file is left";
}

// A server that goes silent, before its answer or in the middle of it, ends
// the download at the low-speed limit (under Wine too, whose WinINet keeps
// only the time-outs a request is given).
TEST_F(ServicesTest, AStalledServerEndsTheDownloadAtItsLowSpeedLimit) {
  testing::LocalHttpServer server;
  ASSERT_TRUE(server.Works());
  for (const char* path : {"/Held.exe", "/Stalling.exe"}) {
    fs::path target = folder / L"Update.exe";
    FetchControl control;
    control.max_bytes = kAnySize;
    control.low_speed_seconds = 2;
    FetchResult result;
    double took = FetchWithin(server.Url(path), target, control, result);
    EXPECT_FALSE(result.ok) << path;
    EXPECT_FALSE(result.cancelled) << path << " did not end by itself";
    EXPECT_EQ(result.problem, "the server sent less than 1024 bytes a second for 2 seconds") << path;
    EXPECT_LT(took, 6) << path << ": " << result.problem;
    EXPECT_TRUE(fs::is_empty(folder)) << path << ": a file is left";
  }
}

// The body of a redirect is never read; Wine's WinINet reads it out as the
// request is closed, which for an endless one on a connection kept open
// never ends: the download goes on to the new address all the same.
TEST_F(ServicesTest, ARedirectWithAnEndlessBodyIsFollowedWithinTheLimits) {
  testing::LocalHttpServer server;
  ASSERT_TRUE(server.Works());
  fs::path target = folder / L"Update.exe";
  FetchControl control;
  control.max_bytes = kAnySize;
  control.low_speed_seconds = 2;
  control.time_limit_seconds = 5;
  FetchResult result;
  double took = FetchWithin(server.Url("/EndlessRedirect.exe"), target, control, result);
  EXPECT_TRUE(result.ok) << result.problem;
  EXPECT_FALSE(result.cancelled) << "it did not end by itself";
  EXPECT_LT(took, 5);
  EXPECT_EQ(Slurp(target), "copy 2") << "the redirect's target";
  EXPECT_EQ(server.Requests().size(), 2u);
}

static_assert(kMaxHeldBytes == kMaxReleaseFileSize, "a release file is held whole");

// Files taken in by the update: a file on disk within the limit only.
TEST_F(ServicesTest, OnlyARegularFileWithinTheLimitIsReadOrHeld) {
  fs::path huge = folder / L"Update.exe";
  {
    std::ofstream(huge, std::ios::binary).close();
    fs::resize_file(huge, kMaxHeldBytes + 1);
  }
  fs::path small = folder / L"Update.exe.sig";
  { std::ofstream(small, std::ios::binary) << "statement"; }
  // A reserved device name stands for the device in any folder.
  const std::string device = Utf8(folder / L"NUL");
  EXPECT_EQ(system::ReadSmallFile(device, 1024), std::nullopt) << "a device is no file";
  EXPECT_EQ(system::FileSha256(device), std::nullopt) << "a device is no file";
  EXPECT_EQ(system::ReadSmallFile(Utf8(small), 8), std::nullopt) << "one byte longer";
  EXPECT_EQ(system::ReadSmallFile(Utf8(small), 9), "statement");
  EXPECT_FALSE(HeldFile(FullPath(Widen(device)), false).IsOpen());
  auto started = std::chrono::steady_clock::now();
  HeldFile held(huge.wstring(), false);
  DWORD why = GetLastError();
  EXPECT_FALSE(held.IsOpen()) << "a file larger than any release";
  EXPECT_EQ(why, static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 2.0);
  EXPECT_TRUE(HeldFile(small.wstring(), false).IsOpen());
}

// Runs the thread's messages until `done` holds or the deadline passes.
template <typename Condition>
bool PumpUntil(Condition done, DWORD deadline_ms = 20000) {
  ULONGLONG end = GetTickCount64() + deadline_ms;
  while (!done()) {
    if (GetTickCount64() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

// The update's download waits for the server on a thread of its own: the
// loop keeps dispatching (the window answers, the click timers tick) and the
// outcome arrives on the loop's thread.
TEST_F(ServicesTest, ABackgroundDownloadLeavesTheLoopRunningAndEndsOnItsThread) {
  testing::LocalHttpServer server;
  ASSERT_TRUE(server.Works());
  fs::path target = folder / L"Update.exe";
  int calls = 0;
  bool outcome = false;
  DWORD done_thread = 0;
  platform.StartDownload(server.Url("/Held.exe"), Utf8(target), kAnySize, [&](bool ok) {
    ++calls;
    outcome = ok;
    done_thread = GetCurrentThreadId();
  });
  EXPECT_EQ(calls, 0) << "StartDownload returned before the server answered";

  static int ticks;  // counted by the timer's procedure, which the loop dispatches
  ticks = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
  ASSERT_NE(timer, 0u);
  bool ticked = PumpUntil([&] { return ticks >= 5; });
  KillTimer(nullptr, timer);
  EXPECT_TRUE(ticked) << "the loop stood still while the download waited";
  EXPECT_EQ(calls, 0) << "the download ended although the server holds its answer";
  EXPECT_EQ(server.Requests().size(), 1u);

  // The data goes to a temporary file beside the target, never into it.
  std::vector<std::wstring> during;
  for (const auto& entry : fs::directory_iterator(folder)) during.push_back(entry.path().filename().wstring());
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0].rfind(L"Update.exe.part", 0), 0u) << Narrow(during[0]);

  server.Release();
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; })) << "the outcome never arrived";
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(outcome);
  EXPECT_EQ(done_thread, GetCurrentThreadId()) << "the outcome runs on the loop's thread";
  EXPECT_EQ(Slurp(target), "held copy");
  std::vector<std::wstring> after;
  for (const auto& entry : fs::directory_iterator(folder)) after.push_back(entry.path().filename().wstring());
  EXPECT_EQ(after, std::vector<std::wstring>{L"Update.exe"}) << "the temporary file is left";
}

TEST_F(ServicesTest, AnotherCopyIsSeenOnlyWhileItsInstanceMarkExists) {
  const std::string name = "Pulsator services test " + std::to_string(GetCurrentProcessId());
  EXPECT_FALSE(platform.AnotherInstanceRunning(name));
  Win32Platform second;
  EXPECT_TRUE(second.AnotherInstanceRunning(name)) << "the first holds the mark";
}

}  // namespace
}  // namespace pulsator::win32
