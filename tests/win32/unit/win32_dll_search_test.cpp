// The executables' first step: the DLL search limited to System32, and the
// refusal to run where this Windows cannot limit it (a Windows 7 without
// KB2533623, which lacks SetDefaultDllDirectories: posed by handing the
// step no such call, as the lookup there finds none).
#include "platform/win32/windows_api.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/dll_search.h"
#include "platform/win32/text.h"
#include "win32_test_support.h"

namespace pulsator::win32 {
namespace {

using testing::ClassOf;
using testing::IconOf;

std::vector<DWORD> g_asked;

BOOL WINAPI Accepting(DWORD flags) {
  g_asked.push_back(flags);
  return TRUE;
}

BOOL WINAPI Refusing(DWORD flags) {
  g_asked.push_back(flags);
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

TEST(DllSearchTest, TheSearchIsLimitedToSystem32OnlyWhereTheSystemHasTheCall) {
  struct Case { const char* system; SetDefaultDllDirectoriesCall call; bool limited; };
  const Case cases[] = {
      {"Windows 8 and later, Windows 7 with KB2533623", Accepting, true},
      {"the call fails", Refusing, false},
      {"Windows 7 without KB2533623", nullptr, false},
  };
  for (const Case& c : cases) {
    g_asked.clear();
    EXPECT_EQ(LoadDllsOnlyFromSystem32(c.call), c.limited) << c.system;
    if (c.call) {
      EXPECT_EQ(g_asked, std::vector<DWORD>{LOAD_LIBRARY_SEARCH_SYSTEM32}) << c.system;
    }
  }
}

TEST(DllSearchTest, TheLookupFindsTheCallAndTheRealOneLimitsTheSearchWithoutABox) {
  SetDefaultDllDirectoriesCall found = FindSetDefaultDllDirectories();
  ASSERT_NE(found, nullptr) << "Wine and every Windows since 8 have SetDefaultDllDirectories";
  EXPECT_TRUE(LoadDllsOnlyFromSystem32OrRefuse(found, L"Pulsator DLL search test"));
}

// The message box of another thread, or null.
HWND MessageBoxOf(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(
      thread,
      [](HWND hwnd, LPARAM result) -> BOOL {
        if (ClassOf(hwnd) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
        *reinterpret_cast<HWND*>(result) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::wstring TextsOf(HWND box) {
  std::wstring texts;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM result) -> BOOL {
        wchar_t text[1024] = {};
        GetWindowTextW(child, text, 1024);
        *reinterpret_cast<std::wstring*>(result) += std::wstring(text) + L"|";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

TEST(DllSearchTest, WithoutTheCallTheUserIsToldWhyAndTheStepRefuses) {
  const wchar_t* title = L"Pulsator DLL search refusal test";
  std::atomic<bool> ended{false};
  bool went_on = true;
  DWORD thread_id = 0;
  std::atomic<bool> started{false};
  std::thread refusing([&] {
    thread_id = GetCurrentThreadId();
    started = true;
    went_on = LoadDllsOnlyFromSystem32OrRefuse(nullptr, title);
    ended = true;
  });
  while (!started) Sleep(1);
  HWND box = nullptr;
  for (ULONGLONG until = GetTickCount64() + 30000; !box && !ended && GetTickCount64() < until; Sleep(20))
    box = MessageBoxOf(thread_id);
  ASSERT_NE(box, nullptr) << "no message box came up";
  EXPECT_FALSE(ended) << "the step went on before the user closed the box";
  wchar_t caption[256] = {};
  GetWindowTextW(box, caption, 256);
  EXPECT_EQ(std::wstring(caption), title);
  std::wstring texts = TextsOf(box);
  EXPECT_NE(texts.find(kUnsafeDllSearchMessage), std::wstring::npos) 
      << "the box says: " << Narrow(texts);
  EXPECT_NE(texts.find(L"KB2533623"), std::wstring::npos);
  EXPECT_EQ(IconOf(box), nullptr) << "an icon's sound would load winmm by name";
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  refusing.join();
  EXPECT_FALSE(went_on) << "the executable would run on without the limit";
}

}  // namespace
}  // namespace pulsator::win32
