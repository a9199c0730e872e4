// A scripted platform for tests: a virtual clock drives the timers and the
// posted messages, one handler at a time on the one (test) thread, and every
// mouse event, beep, message box and process action is recorded with its time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pulsator {

class FakePlatform : public Platform {
 public:
  using Millis = std::int64_t;

  FakePlatform();
  ~FakePlatform() override;

  // --- The virtual clock ------------------------------------------------------
  Millis Now() const { return now_; }
  // Runs the message loop until time `until`: every timer tick and posted
  // message that falls due, in time order, one at a time.
  void RunUntil(Millis until);
  void Advance(Millis duration) { RunUntil(now_ + duration); }
  // The thread is busy: time passes and nothing is dispatched. Ticks that fall
  // due meanwhile come late, once; the missed ones are dropped.
  void Busy(Millis duration) { now_ += duration; }
  // Queues a scripted action (a user's input, say) as a message due at `at`.
  void Post(Millis at, std::function<void()> action);

  // --- Hot keys ---------------------------------------------------------------
  // A key press: posts kWmHotKey to the window that registered the
  // combination, then runs the loop for the current instant. False when no
  // registration matched.
  bool PressHotKey(std::uint8_t modifiers, std::uint32_t key_code);
  // Posts the press without running the loop (to land inside a handler's DoEvents).
  bool PostHotKey(std::uint8_t modifiers, std::uint32_t key_code);
  // Another program holds this combination; registering it fails.
  void TakeHotKey(std::uint8_t modifiers, std::uint32_t key_code);
  bool IsRegistered(std::uint8_t modifiers, std::uint32_t key_code) const;
  int RegisteredCount() const { return static_cast<int>(registrations_.size()); }
  // Sends any message straight to the window's current procedure.
  std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                            std::intptr_t lparam);
  WndProc CurrentWindowProc(WindowHandle window) const;
  bool WindowExists(WindowHandle window) const { return windows_.count(window) != 0; }

  // --- What happened ------------------------------------------------------------
  struct MouseRecord { Millis time; std::uint32_t flags; };
  struct MessageRecord { Millis time; std::string text, title; MessageIcon icon; };
  std::vector<MouseRecord> mouse;
  std::vector<Millis> beeps;
  std::vector<MessageRecord> messages;
  std::vector<std::string> started_processes;
  std::vector<std::string> activated_instances;
  std::vector<std::pair<std::string, std::string>> downloads;  // url, file
  bool ended = false;
  int do_events_calls = 0;
  bool tick_priority_raised = false;

  // Runs while a message box is up (the box is modal: the test acts "inside" it).
  std::function<void(const MessageRecord&)> on_message_box;
  // Decides a download's outcome; by default it fails (no network).
  std::function<bool(const std::string& url, const std::string& file)> download;
  bool start_process_succeeds = true;
  bool another_instance = false;

  // Process facts; the files themselves are real, under these folders.
  std::string executable_directory;
  std::string executable_name = "Pulsator";
  std::string current_directory;

  // --- Platform ----------------------------------------------------------------------
  void Arm(Timer& timer, int interval_ms) override;
  void Disarm(Timer& timer) override;
  void MouseEvent(std::uint32_t flags) override;
  void Beep() override;
  void SetTickPriority(bool raised) override { tick_priority_raised = raised; }
  void MessageBox(const std::string& text, const std::string& title, MessageIcon icon) override;
  void DoEvents() override;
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
  std::string ExecutableDirectory() override { return executable_directory; }
  std::string ExecutableName() override { return executable_name; }
  std::string CurrentDirectory() override { return current_directory; }
  bool FileExists(const std::string& path) override;
  bool CreateEmptyFile(const std::string& path) override;
  bool StartProcess(const std::string& command_line) override;
  [[noreturn]] void EndProcess() override;
  bool DownloadToFile(const std::string& url, const std::string& file) override;
  bool PreviousInstanceRunning(const std::string& app_title) override;
  void ActivatePreviousInstance(const std::string& app_title) override;

 private:
  struct TimerSlot { Millis origin; Millis interval; Millis due; std::uint64_t order; };
  struct Posted { Millis due; std::uint64_t order; std::function<void()> action; };
  struct Window { Form* form; WndProc proc; };
  struct Registration { WindowHandle window; int id; };

  // Dispatches the earliest event due by `until`; false when there is none.
  bool DispatchOne(Millis until);
  std::string Resolve(const std::string& path) const;

  Millis now_ = 0;
  std::uint64_t next_order_ = 0;
  std::map<Timer*, TimerSlot> timers_;
  std::vector<Posted> posted_;
  std::map<WindowHandle, Window> windows_;
  WindowHandle next_window_ = 0x100;
  std::map<std::pair<std::uint8_t, std::uint32_t>, Registration> registrations_;
  std::vector<std::pair<std::uint8_t, std::uint32_t>> taken_;
};

}  // namespace pulsator
