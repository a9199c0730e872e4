// The platform on a Linux desktop: Qt 6 Widgets for the windows, message
// boxes, timers and the message loop; a connection of our own to the X
// server for the global hot keys, synthetic clicks and the bell.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "platform/platform.h"
#include "platform/x11/qt_instance.h"
#include "platform/x11/qt_timers.h"
#include "platform/x11/tick_priority.h"
#include "platform/x11/x11_session.h"

class QSocketNotifier;

namespace pulsator::qt {

class FormView;

class QtPlatform : public Platform {
 public:
  // Needs the QApplication to exist.
  QtPlatform();
  ~QtPlatform() override;

  void Arm(Timer& timer, int interval_ms) override { timers_.Arm(timer, interval_ms); }
  void Disarm(Timer& timer) override { timers_.Disarm(timer); }

  void MouseEvent(std::uint32_t flags) override;
  void Beep() override;
  void MessageBox(const std::string& text, const std::string& title, MessageIcon icon) override;
  void DoEvents() override;
  void SetTickPriority(bool raised) override { tick_priority_.Set(raised); }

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
  struct Window {
    std::unique_ptr<FormView> view;
    WndProc proc;
  };
  // Reads the X connection and delivers the hot-key presses, one at a time.
  void OnXEvents();
  void ReadLaterIfQueued();
  std::string Resolve(const std::string& path);
  FormView* ShownView();

  PreciseTimers timers_;
  TickPriority tick_priority_;
  x11::Session x11_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<WindowHandle, Window> windows_;
  WindowHandle next_window_ = 0x100;
  // Grab ids of the X session -> the window and id they were registered for.
  std::map<int, std::pair<WindowHandle, int>> hotkeys_;
  int next_grab_ = 1;
  std::deque<std::pair<WindowHandle, int>> presses_;
  InstanceGuard instance_;
};

}  // namespace pulsator::qt
