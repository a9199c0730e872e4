#include "platform/win32/win32_platform.h"

#include <mmsystem.h>

#include <utility>

#include "platform/win32/window/dpi.h"
#include "platform/win32/window/form_window.h"
#include "platform/win32/text.h"

namespace pulsator::win32 {

Win32Platform::Win32Platform(Clock clock, TimerChoice timers) : clock_(std::move(clock)) {
  DeclareDpiAwareness();
  CreateAppWindow();
  CreateMessageWindow();
  downloads_ = std::make_unique<BackgroundDownloads>(message_window_, kDownloadMessage);
  SetUpTimers(timers);
}

Win32Platform::~Win32Platform() {
  windows_.clear();
  // The waker's and the downloads' threads end before the window they post to goes.
  waker_.reset();
  downloads_.reset();
  // Destroying the window releases the hot keys still registered on it.
  if (message_window_) ::DestroyWindow(message_window_);
  if (app_window_) ::DestroyWindow(app_window_);
  if (period_raised_) timeEndPeriod(1);
  if (instance_mutex_) CloseHandle(instance_mutex_);
}

// --- Feedback ----------------------------------------------------------------------

void Win32Platform::Beep() { MessageBeep(MB_OK); }

void Win32Platform::ShowMessage(const std::string& text, const std::string& title,
                                MessageIcon icon) {
  UINT style = MB_OK;
  switch (icon) {
    case MessageIcon::None: break;
    case MessageIcon::Error: style |= MB_ICONERROR; break;
    case MessageIcon::Information: style |= MB_ICONINFORMATION; break;
  }
  MessageBoxW(main_window_, Widen(text).c_str(), Widen(title).c_str(), style);
}

std::string Win32Platform::DecimalSeparator() {
  // The process's C locale stays "C": the user's format is asked of the
  // system, which also knows a separator the user chose in the settings.
  wchar_t separator[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) <= 1) return ".";
  return Narrow(separator);
}

std::string Win32Platform::GroupSeparator() {
  wchar_t separator[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, separator, 8) <= 1) return {};
  return Narrow(separator);
}

// Time-critical is the top of the normal priority class and needs no
// privilege: the loop runs ahead of a game's threads while a channel clicks.
void Win32Platform::SetTickPriority(bool raised) {
  SetThreadPriority(GetCurrentThread(),
                    raised ? THREAD_PRIORITY_TIME_CRITICAL : THREAD_PRIORITY_NORMAL);
}

// --- Windows ---------------------------------------------------------------------

void Win32Platform::OpenWindow(Form& form) {
  if (WindowOf(form)) return;
  auto window = std::make_unique<Win32FormWindow>(form);
  HWND hwnd = window->Handle();
  if (!hwnd) return;
  if (!main_window_) {
    main_window_ = hwnd;
    // A second start finds it through the application window.
    SetWindowLongPtrW(app_window_, 0, reinterpret_cast<LONG_PTR>(hwnd));
  }
  windows_[hwnd] = std::move(window);
}

void Win32Platform::CloseWindow(Form& form) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (&it->second->GetForm() != &form) continue;
    if (it->first == main_window_) {
      main_window_ = nullptr;
      SetWindowLongPtrW(app_window_, 0, 0);
    }
    windows_.erase(it);
    return;
  }
}

Win32FormWindow* Win32Platform::WindowOf(const Form& form) {
  for (auto& [hwnd, window] : windows_)
    if (&window->GetForm() == &form) return window.get();
  return nullptr;
}

}  // namespace pulsator::win32
