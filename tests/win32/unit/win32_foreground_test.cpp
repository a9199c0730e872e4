// Whether our clicks reach the window in front: the rule on integrity levels,
// and the check on a real window of another process (the end-to-end probe).
// Wine runs every process at one level, so the tests pose our own level and
// read the other process's for real.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/input/foreground_reach.h"
#include "platform/win32/input/win32_pointer_input.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"
#include "win32_test_support.h"

namespace pulsator::win32 {
namespace {

constexpr DWORD kLow = 0x1000, kMedium = 0x2000, kHigh = 0x3000, kSystem = 0x4000;

TEST(ForegroundReachTest, InputReachesTheSameLevelAndBelowAndNothingUnreadableAbove) {
  struct Case { const char* what; DWORD own; IntegrityLevel target; bool reaches; };
  const Case cases[] = {
      {"a low process", kMedium, {kLow, false}, true},
      {"another ordinary program", kMedium, {kMedium, false}, true},
      {"a game run as administrator", kMedium, {kHigh, false}, false},
      {"a system process", kHigh, {kSystem, false}, false},
      {"an administrator's game, from a tool run as administrator", kHigh, {kHigh, false}, true},
      {"a process that may not be opened", kMedium, {std::nullopt, true}, false},
      {"a process that is gone", kMedium, {std::nullopt, false}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(InputReaches(c.own, c.target), c.reaches) << c.what;
}

TEST(ForegroundReachTest, ThisProcessHasAnIntegrityLevel) {
  IntegrityLevel own = IntegrityOf(GetCurrentProcess());
  ASSERT_TRUE(own.level.has_value());
  EXPECT_GE(*own.level, kLow);
}

class ProbeInFrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring folder = Widen(platform.ExecutableDirectory());
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring log = std::wstring(temp) + L"pulsator-foreground-" +
                       std::to_wstring(GetCurrentProcessId()) + L".log";
    std::wstring command = L"\"" + folder + L"\\e2e_probe.exe\" clicks \"" + log + L"\" 0 0 200 200";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &probe));
    log_ = log;
    ASSERT_TRUE(testing::PumpUntil(platform, [this] {
      window = FindWindowW(L"ProbeClicks", nullptr);
      return window != nullptr;
    }));
  }
  void TearDown() override {
    if (probe.hProcess) {
      TerminateProcess(probe.hProcess, 0);
      WaitForSingleObject(probe.hProcess, 5000);
      CloseHandle(probe.hProcess);
      CloseHandle(probe.hThread);
    }
    if (!log_.empty()) DeleteFileW(log_.c_str());
  }
  bool InFront(HWND hwnd) {
    return testing::PumpUntil(platform, [hwnd] {
      SetForegroundWindow(hwnd);
      return GetForegroundWindow() == hwnd;
    });
  }

  Win32Platform platform;
  Win32PointerInput input;
  PROCESS_INFORMATION probe{};
  HWND window = nullptr;
  std::wstring log_;
};

TEST_F(ProbeInFrontTest, AWindowOfAHigherProcessInFrontIsOutOfReachAndOurOwnIsNot) {
  ASSERT_TRUE(InFront(window));
  IntegrityLevel probe_level = IntegrityOfProcess(probe.dwProcessId);
  ASSERT_TRUE(probe_level.level.has_value()) << "the probe's token was read";
  // Posing our own level below the probe's makes the probe a program run as
  // administrator; at its level it is an ordinary program.
  ForegroundReach below(*probe_level.level - 0x1000);
  ForegroundReach same(*probe_level.level);
  EXPECT_FALSE(below.Check());
  EXPECT_TRUE(same.Check());
  EXPECT_TRUE(input.InputReachesForeground()) << "the probe runs at our level";

  // Our own window in front is always reachable.
  HWND own = CreateWindowExW(0, L"STATIC", L"own", WS_POPUP | WS_VISIBLE, 300, 300, 100, 100,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(InFront(own));
  EXPECT_TRUE(below.Check());
  DestroyWindow(own);
  ASSERT_TRUE(InFront(window));
  EXPECT_FALSE(below.Check()) << "the answer follows the window in front";
}

}  // namespace
}  // namespace pulsator::win32
