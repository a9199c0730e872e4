// The platform on Windows: one user-interface thread whose message loop also
// runs the timers, native windows for the forms, and the system's services.
#pragma once

#include "platform/win32/windows_api.h"

#include <map>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/win32/deadline_schedule.h"

namespace pulsator::win32 {

class FormWindow;

class Win32Platform : public Platform {
 public:
  Win32Platform();
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  // Runs the message loop until WM_QUIT; returns its exit code.
  int RunMessageLoop();
  // The native window of a form made by CreateWindowFor, or null.
  FormWindow* WindowOf(WindowHandle window);

  // --- Platform ---------------------------------------------------------------
  void Arm(Timer& timer, int interval_ms) override;
  void Disarm(Timer& timer) override;
  void MouseEvent(std::uint32_t flags) override;
  void Beep() override;
  void MessageBox(const std::string& text, const std::string& title, MessageIcon icon) override;
  void DoEvents() override;
  void SetTickPriority(bool raised) override;
  WindowHandle CreateWindowFor(Form& form) override;
  void DestroyWindow(WindowHandle window) override;
  WndProc SetWindowProc(WindowHandle window, WndProc proc) override;
  std::intptr_t CallWindowProc(WndProc proc, WindowHandle window, std::uint32_t message,
                               std::uintptr_t wparam, std::intptr_t lparam) override;
  bool RegisterHotKey(WindowHandle window, int id, std::uint8_t modifiers,
                      std::uint32_t key_code) override;
  void UnregisterHotKey(WindowHandle window, int id) override;
  std::string GetProfileString(const std::string& section, const std::string& key,
                               const std::string& path) override;
  bool WriteProfileString(const std::string& section, const std::string& key,
                          const std::string& value, const std::string& path) override;
  std::string ExecutableDirectory() override;
  std::string ExecutableName() override;
  std::string CurrentDirectory() override;
  bool FileExists(const std::string& path) override;
  bool CreateEmptyFile(const std::string& path) override;
  bool StartProcess(const std::string& command_line) override;
  [[noreturn]] void EndProcess() override;
  bool DownloadToFile(const std::string& url, const std::string& file) override;
  bool PreviousInstanceRunning(const std::string& app_title) override;
  void ActivatePreviousInstance(const std::string& app_title) override;

 private:
  static LRESULT CALLBACK AppProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  void CreateAppWindow();
  void SetUpTimerResolution();
  DeadlineSchedule::Micros Now() const;
  // Runs every tick due now, each once.
  void FireDueTimers();
  // Sleeps until a message arrives or the next tick falls due.
  void WaitForWork();
  void Dispatch(MSG& msg);
  // The first other process's application window with this title, or null.
  HWND FindOtherAppWindow(const std::string& app_title) const;

  std::map<HWND, std::unique_ptr<FormWindow>> windows_;
  HWND app_window_ = nullptr;   // hidden, titled with the application title
  HWND main_window_ = nullptr;  // the first form's window: owner of message boxes
  DeadlineSchedule schedule_;
  LARGE_INTEGER frequency_{};
  HANDLE wait_timer_ = nullptr;  // high-resolution waitable timer, when the system has one
  bool period_raised_ = false;
  bool backup_timer_on_ = false;
  HANDLE instance_mutex_ = nullptr;
  bool instance_mutex_existed_ = false;
};

}  // namespace pulsator::win32
