// Helpers of the Windows back-end tests: waiting on the real message loop
// without timing anything, and finding this thread's message box.
#pragma once

#include <cwchar>
#include <functional>
#include <string>

#include "platform/win32/win32_platform.h"

namespace pulsator::win32::testing {

// Runs the platform's pending events until `done` holds; false when it did
// not hold within the time-out (a generous guard against a hang, not a
// measure of speed).
inline bool PumpUntil(Win32Platform& platform, const std::function<bool()>& done,
                      DWORD timeout_ms = 10000) {
  ULONGLONG until = GetTickCount64() + timeout_ms;
  for (;;) {
    platform.ProcessPendingEvents();
    if (done()) return true;
    if (GetTickCount64() > until) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

inline std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

// The visible message box of this thread, or null.
inline HWND OpenMessageBox() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM result) -> BOOL {
        if (ClassOf(hwnd) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
        *reinterpret_cast<HWND*>(result) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The icon a message box shows, or null for none.
inline HICON IconOf(HWND box) {
  HICON icon = nullptr;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM result) -> BOOL {
        if (_wcsicmp(ClassOf(child).c_str(), L"Static") != 0 ||
            (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
          return TRUE;
        *reinterpret_cast<HICON*>(result) =
            reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&icon));
  return icon;
}

inline std::wstring TextOf(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

}  // namespace pulsator::win32::testing
