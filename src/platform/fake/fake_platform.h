// A scripted platform for tests: a virtual clock drives the timers (through
// the same deadline scheduler as the real back ends) and the posted events,
// one handler at a time on the one (test) thread, and every click, beep,
// message box and process action is recorded with its time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/deadline_scheduler.h"
#include "platform/portable/portable_files_platform.h"

namespace pulsator {

struct ButtonEvent {
  MouseButton button;
  bool down;
  friend bool operator==(const ButtonEvent&, const ButtonEvent&) = default;
};

class FakePlatform : public portable::PortableFilesPlatform {
 public:
  using Millis = std::int64_t;

  FakePlatform();
  ~FakePlatform() override;

  // --- The virtual clock ------------------------------------------------------
  Millis Now() const { return now_; }
  // Runs the event loop until time `until`: every timer tick and posted
  // event that falls due, in time order, one at a time.
  void RunUntil(Millis until);
  void Advance(Millis duration) { RunUntil(now_ + duration); }
  // The thread is busy: time passes and nothing is dispatched. Ticks that fall
  // due meanwhile come late, once; the missed ones are dropped.
  void Busy(Millis duration) { now_ += duration; }
  // Queues a scripted action (a user's input, say) as an event due at `at`.
  // Posted events run before timer ticks due at the same time.
  void Post(Millis at, std::function<void()> action);

  // --- Hot keys ---------------------------------------------------------------
  // A key press: posts the press of the hot key registered for the
  // combination, then runs the loop for the current instant. False when no
  // registration matched.
  bool PressHotKey(std::uint8_t modifiers, std::uint32_t key_code);
  // Posts the press without running the loop (to land inside a handler's
  // event-loop turn).
  bool PostHotKey(std::uint8_t modifiers, std::uint32_t key_code);
  // Another program holds this combination; registering it fails as taken.
  void TakeHotKey(std::uint8_t modifiers, std::uint32_t key_code);
  // The keyboard has no such key; registering it fails as not available.
  void RemoveKey(std::uint32_t key_code) { missing_keys_.insert(key_code); }
  bool IsRegistered(std::uint8_t modifiers, std::uint32_t key_code) const;
  int RegisteredCount() const { return static_cast<int>(registrations_.size()); }

  // --- What happened ------------------------------------------------------------
  struct MouseRecord { Millis time; ButtonEvent event; };
  struct MessageRecord { Millis time; std::string text, title; MessageIcon icon; };
  std::vector<MouseRecord> mouse;
  std::vector<Millis> beeps;
  std::vector<MessageRecord> messages;
  std::vector<std::string> started_processes;
  std::vector<std::string> activated_instances;
  std::vector<std::pair<std::string, std::string>> downloads;  // url, file
  std::vector<const Form*> open_windows;
  bool ended = false;
  int pending_event_turns = 0;
  bool tick_priority_raised = false;
  // What InputReachesForeground answers, and how often it was asked.
  bool input_reaches_foreground = true;
  int foreground_checks = 0;

  // Runs as each button event is sent, to see what the window showed then.
  std::function<void(const MouseRecord&)> on_mouse;
  // Runs while a message box is up (the box is modal: the test acts "inside" it).
  std::function<void(const MessageRecord&)> on_message_box;
  // Decides a download's outcome; by default it fails (no network).
  std::function<bool(const std::string& url, const std::string& file)> download;
  bool start_process_succeeds = true;
  bool another_instance = false;

  // Process facts; the files themselves are real, under these folders.
  std::string executable_directory;
  std::string executable_name = "Pulsator";
  std::string settings_directory;  // empty: the executable's folder
  std::string current_directory;

  // --- Platform ----------------------------------------------------------------------
  void Arm(Timer& timer, int interval_ms) override;
  void Disarm(Timer& timer) override;
  void SendButton(MouseButton button, bool down) override;
  void SendClick(MouseButton button, bool repress) override {
    SendButton(button, !repress);
    SendButton(button, repress);
  }
  bool InputReachesForeground() override {
    ++foreground_checks;
    return input_reaches_foreground;
  }
  void Beep() override;
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
  void ProcessPendingEvents() override;
  void SetTickPriority(bool raised) override { tick_priority_raised = raised; }
  void OpenWindow(Form& form) override;
  void CloseWindow(Form& form) override;
  void SetHotKeyHandler(std::function<void(int id)> on_press) override;
  HotKeyResult RegisterHotKey(int id, std::uint8_t modifiers, std::uint32_t key_code) override;
  void UnregisterHotKey(int id) override;
  std::string ExecutableDirectory() override { return executable_directory; }
  std::string ExecutableName() override { return executable_name; }
  std::string SettingsDirectory() override {
    return settings_directory.empty() ? executable_directory : settings_directory;
  }
  std::string CurrentDirectory() override { return current_directory; }
  bool StartProcess(const std::string& command_line) override;
  [[noreturn]] void EndProcess() override;
  bool DownloadToFile(const std::string& url, const std::string& file) override;
  bool AnotherInstanceRunning(const std::string& app_name) override;
  void ActivateOtherInstance(const std::string& app_name) override;

 private:
  using Combination = std::pair<std::uint8_t, std::uint32_t>;
  struct Posted { Millis due; std::uint64_t order; std::function<void()> action; };

  // Dispatches the earliest event due by `until`; false when there is none.
  bool DispatchOne(Millis until);

  Millis now_ = 0;
  std::uint64_t next_order_ = 0;
  DeadlineScheduler timers_;
  std::set<Timer*> armed_;
  std::vector<Posted> posted_;
  std::function<void(int)> on_hot_key_;
  std::map<Combination, int> registrations_;
  std::set<Combination> taken_;
  std::set<std::uint32_t> missing_keys_;
};

}  // namespace pulsator
