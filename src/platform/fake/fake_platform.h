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
#include "platform/platform_services.h"
#include "platform/portable/file_steps.h"

namespace pulsator {

struct ButtonEvent {
  MouseButton button;
  bool down;
  friend bool operator==(const ButtonEvent&, const ButtonEvent&) = default;
};

// Plays every role of the platform (platform_services.h) at once.
class FakePlatform : public PointerInput,
                     public GlobalHotKeys,
                     public EventLoop,
                     public TimerService,
                     public Desktop,
                     public ProfileStrings,
                     public FileServices,
                     public ProcessServices,
                     public UpdateServices,
                     public SingleInstance,
                     public SignatureService {
 public:
  using Millis = std::int64_t;

  FakePlatform();
  ~FakePlatform() override;

  // Every role, for the program under test.
  PlatformServices Services() { return PlatformServices::Of(*this); }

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
  bool PressHotKey(std::uint8_t modifiers, VirtualKey key_code);
  // Posts the press without running the loop (to land inside a handler's
  // event-loop turn).
  bool PostHotKey(std::uint8_t modifiers, VirtualKey key_code);
  // Another program holds this combination; registering it fails as taken.
  void TakeHotKey(std::uint8_t modifiers, VirtualKey key_code);
  // The keyboard has no such key; registering it fails as not available.
  void RemoveKey(VirtualKey key_code) { missing_keys_.insert(key_code); }
  bool IsRegistered(std::uint8_t modifiers, VirtualKey key_code) const;
  // The user gave the hot key of this id another combination in the
  // desktop's settings, named so (empty: none); presses still come by the
  // asked combination.
  std::map<int, std::string> changed_triggers;
  std::string ChangedTrigger(int id) const override;
  int RegisteredCount() const { return static_cast<int>(registrations_.size()); }

  // --- The system's end ----------------------------------------------------------
  // The system tells the program to end (a signal, the session's end, the
  // display gone): the quit handler runs as the next event, then the process
  // ends (ProcessEnded) whether or not the handler ended it.
  void AskToQuit();
  bool HasQuitHandler() const { return static_cast<bool>(on_quit_); }

  // --- What happened ------------------------------------------------------------
  struct MouseRecord { Millis time; ButtonEvent event; };
  struct MessageRecord { Millis time; std::string text, title; MessageIcon icon; };
  std::vector<MouseRecord> mouse;
  std::vector<Millis> beeps;
  std::vector<MessageRecord> messages;
  std::vector<std::string> started_processes;
  std::vector<std::string> started_in;  // each started process's working directory
  std::vector<std::string> activated_instances;
  std::vector<std::pair<std::string, std::string>> downloads;  // url, file, as started
  std::vector<std::uint64_t> download_limits;                  // each one's largest answer taken
  std::vector<std::string> opened_pages;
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
  // Decides a download's outcome as it ends (and may write the file); by
  // default it fails (no network). A download ends `download_time` after
  // its start, when the loop runs; the file of a failed one is removed. One
  // still under way when the process ends never ends (nor writes its file).
  std::function<bool(const std::string& url, const std::string& file)> download;
  Millis download_time = 500;
  bool start_process_succeeds = true;
  bool open_web_page_succeeds = true;
  bool installed_by_package_manager = false;
  bool another_instance = false;
  // The user's decimal and group separators (the C locale's by default).
  std::string decimal_separator = ".";
  std::string group_separator;

  // The operations under the settings file's writes: the standard library's
  // unless a test puts its own here (to fail a step, say).
  portable::FileSteps* file_steps = nullptr;

  // Process facts; the files themselves are real, under these folders.
  std::string executable_directory;
  std::string executable_name = "Pulsator";
  std::string executable_file_name = "Pulsator.exe";
  std::string settings_directory;  // empty: the executable's folder
  std::string current_directory;

  // --- The roles ---------------------------------------------------------------------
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
  std::string DecimalSeparator() override { return decimal_separator; }
  std::string GroupSeparator() override { return group_separator; }
  void SetPressHandler(std::function<void(int id)> on_press) override;
  HotKeyResult Register(int id, std::uint8_t modifiers, VirtualKey key_code) override;
  void Unregister(int id) override;
  std::string ExecutableDirectory() override { return executable_directory; }
  std::string ExecutableName() override { return executable_name; }
  std::string SettingsDirectory() override {
    return settings_directory.empty() ? executable_directory : settings_directory;
  }
  std::string ExecutableFileName() override { return executable_file_name; }
  std::string CurrentDirectory() override { return current_directory; }
  bool FileExists(const std::string& path) override;
  bool CreateEmptyFile(const std::string& path) override;
  std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) override;
  bool RemoveFile(const std::string& path) override;
  ProfileValues ReadProfileStrings(const std::string& section, const std::vector<std::string>& keys,
                                   const std::string& path) override;
  std::error_code WriteProfileStrings(const std::string& section,
                                      const std::vector<ProfileEntry>& entries,
                                      const std::string& path) override;
  CheckedStart StartCheckedProgram(const std::string& program_file, const std::string& command_line,
                                   const std::string& working_directory,
                                   const AcceptProgram& accept) override;
  [[noreturn]] void EndProcess() override;
  void SetQuitHandler(std::function<void()> on_quit) override { on_quit_ = std::move(on_quit); }
  bool InstalledByPackageManager() override { return installed_by_package_manager; }
  bool OpenWebPage(const std::string& url) override;
  void StartDownload(const std::string& url, const std::string& file, std::uint64_t max_bytes,
                     std::function<void(bool ok)> done) override;
  // The system's own cryptography: checking a signature is not scripted.
  std::optional<Sha256Digest> FileSha256(const std::string& path) override;
  bool VerifyP256Sha256(const P256PublicKey& key, std::string_view data,
                        const P256Signature& signature) override;
  bool AnotherInstanceRunning(const std::string& app_name) override;
  void ActivateOtherInstance(const std::string& app_name) override;

 private:
  portable::FileSteps& Files() { return file_steps ? *file_steps : portable::StandardFiles(); }
  // `path` taken from the scripted current directory unless it is absolute.
  std::string Resolve(const std::string& path);

  using Combination = std::pair<std::uint8_t, VirtualKey>;
  struct Posted { Millis due; std::uint64_t order; std::function<void()> action; };

  // Dispatches the earliest event due by `until`; false when there is none.
  bool DispatchOne(Millis until);

  Millis now_ = 0;
  int ends_ = 0;  // how often the process ended: the downloads started before do not land
  std::uint64_t next_order_ = 0;
  DeadlineScheduler timers_;
  std::set<Timer*> armed_;
  std::vector<Posted> posted_;
  std::function<void(int)> on_hot_key_;
  std::function<void()> on_quit_;
  std::map<Combination, int> registrations_;
  std::set<Combination> taken_;
  std::set<VirtualKey> missing_keys_;
};

}  // namespace pulsator
