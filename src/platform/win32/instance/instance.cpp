// One copy at a time: a named mutex says another copy runs, and its hidden
// application window, found by class and application name, leads to its
// main window, which is restored and brought to the front.
#include "platform/win32/instance/instance_mark.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/window/window_classes.h"

namespace pulsator::win32 {

void Win32Platform::CreateAppWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // It also hears of the session's end (session_end.cpp).
  wc.lpfnWndProc = &Win32Platform::AppWindowProc;
  wc.hInstance = instance;
  wc.cbWndExtra = sizeof(LONG_PTR);  // the main window, for a second copy to find
  wc.lpszClassName = kAppClass;
  RegisterClassExW(&wc);
  // Titled with the application name by the instance check.
  app_window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kAppClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, instance, this);
}

HWND Win32Platform::FindOtherAppWindow(const std::string& app_name) const {
  std::wstring title = Widen(app_name);
  DWORD own = GetCurrentProcessId();
  for (HWND found = nullptr;
       (found = FindWindowExW(nullptr, found, kAppClass, title.c_str())) != nullptr;) {
    DWORD process = 0;
    GetWindowThreadProcessId(found, &process);
    if (process != own) return found;
  }
  return nullptr;
}

bool Win32Platform::AnotherInstanceRunning(const std::string& app_name) {
  if (!instance_mutex_) {
    // Held until the process ends; the system releases it then.
    instance_mutex_ = CreateMutexW(nullptr, FALSE, InstanceMutexName(app_name).c_str());
    instance_mutex_existed_ = instance_mutex_ && GetLastError() == ERROR_ALREADY_EXISTS;
  }
  bool other = instance_mutex_existed_ || FindOtherAppWindow(app_name) != nullptr;
  // From here on a later copy finds this one.
  if (!other && app_window_) SetWindowTextW(app_window_, Widen(app_name).c_str());
  return other;
}

void Win32Platform::ActivateOtherInstance(const std::string& app_name) {
  HWND other = FindOtherAppWindow(app_name);
  // From here on this copy can never be taken for the running one.
  if (app_window_) SetWindowTextW(app_window_, L"#$#");
  if (!other) return;
  auto main = reinterpret_cast<HWND>(GetWindowLongPtrW(other, 0));
  if (!main || !IsWindow(main)) return;
  ShowWindowAsync(main, SW_RESTORE);
  SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(main);
  SetWindowPos(main, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace pulsator::win32
