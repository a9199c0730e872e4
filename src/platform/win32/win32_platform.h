// The platform on Windows: one user-interface thread whose message loop also
// runs the timers, native windows for the forms, and the system's services.
// All text crosses the system boundary as UTF-16 (the ...W functions); the
// program's strings, paths included, are UTF-8.
//
// Implemented, and where it differs from the Linux back end:
//  [X] windows: one native top-level window per form, standard controls for
//      buttons, check boxes, combo boxes, text boxes and sliders; labels drawn
//      by their container
//  [X] DPI: per-monitor aware (v2, declared in the manifest); the design's
//      twips, the fonts and the pictures (drawn afresh at the size) at the
//      DPI of the window's monitor (Linux: 15 twips to a pixel, scaled by Qt)
//  [X] per-monitor DPI: a window moved to a monitor of another DPI takes the
//      size Windows suggests and is laid out, lettered and drawn again there
//      (WM_DPICHANGED); before Windows 10 the system DPI everywhere
//  [X] hot keys by RegisterHotKey on a message-only window of the back end:
//      they work whatever window has the focus (Linux: not while another
//      client holds a keyboard grab)
//  [X] a held hot key counts once: MOD_NOREPEAT (Windows 7 and later), and
//      a repeated WM_HOTKEY is dropped until the key is seen released
//      (GetAsyncKeyState, polled only while a hot key is held), as Wine
//      repeats whatever the flag says
//  [X] Taken for any failed registration (another program holds the
//      combination, or another id of ours); NotAvailable is never reported:
//      the system registers any key code, present on the keyboard or not
//  [X] clicks by SendInput at the pointer's position
//  [X] clicks the system drops: a window in front that belongs to a process
//      of a higher integrity level (a game run as administrator) is found
//      by its token, once per foreground window (Linux: never happens)
//  [X] beep: MessageBeep, the desktop's default sound; a message box plays
//      the system sound of its icon (Linux: the boxes make none)
//  [X] timers: the deadline scheduler; a thread of the back end waits on a
//      high-resolution waitable timer and posts a tick message at each
//      deadline, so the ticks keep their deadlines also inside modal loops
//      (message boxes, moving the window, a dragged slider); without a
//      high-resolution timer (before Windows 10 1803) the system timer is set
//      to 1 ms while a timer is armed, never while the program idles
//  [X] power throttling: the process opts out of execution-speed throttling
//      (efficiency cores) and of Windows 11's timer throttling
//  [X] touch and pen input wake the idle loop (Windows 8 and later)
//  [X] tick priority: time-critical thread priority, no privilege needed
//  [X] settings file: the system's profile strings (Get/WritePrivateProfile-
//      StringW); a failed write may leave the keys before it written (Linux:
//      the whole write or nothing)
//  [X] starting a program: CreateProcessW; a bare name is looked for beside
//      the program, in the current directory, in the system folders, then
//      along PATH (Linux: the current directory, then PATH)
//  [X] download: http and https by WinINet on a thread of its own, the end
//      posted to the message window; always from the server (no cached
//      copy, proxies told not to answer from theirs), redirects never from
//      https to another scheme, only a whole "200 OK" counts; a file address
//      is a copy of the file (PathCreateFromUrlW, CopyFileW)
//  [ ] a certificate authority of the tests' own: only the system's store
//      (the tests add theirs to the private Wine prefix's); Linux takes a file
//  [X] signatures: SHA-256 and ECDSA P-256 by CNG (bcrypt)
//  [X] installed by a package manager: never; web pages by ShellExecuteW
//  [X] single instance: a named mutex per session; the running copy is found
//      by its hidden application window
//  [X] the system's request to end: the end of the session (WM_ENDSESSION
//      to the hidden application window, a top-level window that every
//      session end reaches)
#pragma once

#include "platform/win32/windows_api.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/deadline_scheduler.h"
#include "platform/platform_services.h"
#include "platform/win32/update/background_downloads.h"
#include "platform/win32/loop/deadline_waker.h"
#include "platform/win32/files/win32_file_steps.h"

namespace pulsator::win32 {

class Win32FormWindow;

// Every role but the clicks (input/win32_pointer_input.h), the file services
// and the signatures, which are the system's own (system_files.h,
// system_signatures.h) and shared with the updater.
class Win32Platform : public GlobalHotKeys,
                      public EventLoop,
                      public TimerService,
                      public Desktop,
                      public ProfileStrings,
                      public ProcessServices,
                      public UpdateServices,
                      public SingleInstance {
 public:
  using Nanos = DeadlineScheduler::Nanos;
  // The timers' time source in nanoseconds: the performance counter unless a
  // test supplies its own.
  using Clock = std::function<Nanos()>;

  // Which waitable timer the ticks wait on: a high-resolution one where the
  // system has it, or (for tests of older systems) the system timer's.
  enum class TimerChoice { Best, SystemTimer };

  explicit Win32Platform(Clock clock = nullptr, TimerChoice timers = TimerChoice::Best);
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  // Runs the message loop until WM_QUIT; returns its exit code.
  int RunMessageLoop();
  // The native window of an open form, or null.
  Win32FormWindow* WindowOf(const Form& form);
  // The message-only window that receives WM_HOTKEY.
  HWND HotKeyWindow() const { return message_window_; }
  // The message the deadline waker posts to that window when a tick is due.
  static constexpr UINT kTickMessage = WM_APP + 1;
  // The hot key's key was down at its press and has not been seen released:
  // its repeats are no presses.
  bool HotKeyHeld(int id) const { return held_hot_keys_.count(id) != 0; }
  // The message a background download posts to that window when it ends.
  static constexpr UINT kDownloadMessage = WM_APP + 2;
  // The blocking download behind StartDownload (download.cpp).
  bool DownloadToFile(const std::string& url, const std::string& file, std::uint64_t max_bytes);
  // The system timer is set to 1 ms for our timers right now.
  bool HoldsTimerResolution() const { return period_raised_; }
  // The input the idle loop wakes for (MsgWaitForMultipleObjectsEx's mask).
  DWORD IdleWakeMask() const { return wake_mask_; }

  // --- The roles --------------------------------------------------------------
  void Arm(Timer& timer, int interval_ms) override;
  void Disarm(Timer& timer) override;
  void Beep() override;
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
  void ProcessPendingEvents() override;
  void SetTickPriority(bool raised) override;
  void OpenWindow(Form& form) override;
  void CloseWindow(Form& form) override;
  // The user's regional settings, their own changes included.
  std::string DecimalSeparator() override;
  std::string GroupSeparator() override;
  void SetPressHandler(std::function<void(int id)> on_press) override;
  HotKeyResult Register(int id, std::uint8_t modifiers, VirtualKey key) override;
  void Unregister(int id) override;
  ProfileValues ReadProfileStrings(const std::string& section, const std::vector<std::string>& keys,
                                   const std::string& path) override;
  std::error_code WriteProfileStrings(const std::string& section,
                                      const std::vector<ProfileEntry>& entries,
                                      const std::string& path) override;
  std::string ExecutableDirectory() override;
  std::string ExecutableName() override;
  // Beside the program, wherever it was copied to.
  std::string SettingsDirectory() override { return ExecutableDirectory(); }
  CheckedStart StartCheckedProgram(const std::string& program_file, const std::string& command_line,
                                   const std::string& working_directory,
                                   const AcceptProgram& accept) override;
  [[noreturn]] void EndProcess() override;
  void SetQuitHandler(std::function<void()> on_quit) override { on_quit_ = std::move(on_quit); }
  // The update's services (update_services.cpp).
  std::string ExecutableFileName() override;
  bool InstalledByPackageManager() override { return false; }
  bool OpenWebPage(const std::string& url) override;
  void StartDownload(const std::string& url, const std::string& file, std::uint64_t max_bytes,
                     std::function<void(bool ok)> done) override;
  bool AnotherInstanceRunning(const std::string& app_name) override;
  void ActivateOtherInstance(const std::string& app_name) override;

 private:
  // The message-only window (message_window.cpp).
  static LRESULT CALLBACK MessageProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  void CreateMessageWindow();
  // Held hot keys: watched until their keys are up again.
  static constexpr UINT_PTR kHeldKeyTimer = 0x484B;
  static constexpr UINT kHeldKeyPollMs = 10;
  void WatchHeldKey(int id, UINT key);
  void CheckHeldKeys();
  // The loop (message_loop.cpp).
  void SetUpTimers(TimerChoice choice);
  Nanos Now() const;
  // The 1 ms system timer, held exactly while a timer is armed and the waker
  // has no high-resolution timer.
  void HoldTimerResolution();
  // Sets the waker to the next deadline, when it changed.
  void ScheduleWake();
  void OnTickMessage();
  // Runs every tick due now, each once, then sets the next wake-up.
  void RunDueTimers();
  // Sleeps until a message arrives or the next tick falls due.
  void WaitForWork();
  void Dispatch(MSG& msg);
  // The hidden application window's procedure: the session's end (session_end.cpp).
  static LRESULT CALLBACK AppWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  // The system wants the program to end: the quit handler, then the end.
  [[noreturn]] void EndOnRequest();
  // The single instance (instance.cpp).
  void CreateAppWindow();
  // The first other process's application window with this name, or null.
  HWND FindOtherAppWindow(const std::string& app_name) const;

  std::map<HWND, std::unique_ptr<Win32FormWindow>> windows_;
  HWND app_window_ = nullptr;      // hidden, titled with the application name
  HWND main_window_ = nullptr;     // the first form's window: owner of message boxes
  HWND message_window_ = nullptr;  // hot keys and the tick messages
  std::function<void(int id)> on_hot_key_;
  std::function<void()> on_quit_;
  bool ending_ = false;
  std::set<int> hot_key_ids_;  // registered on the message window
  std::map<int, UINT> held_hot_keys_;  // id -> its virtual key, while held
  Clock clock_;
  DeadlineScheduler scheduler_;
  LARGE_INTEGER frequency_{};
  std::unique_ptr<DeadlineWaker> waker_;
  std::optional<Nanos> wake_due_;  // the deadline the waker is set for
  bool period_raised_ = false;
  DWORD wake_mask_ = QS_ALLINPUT;
  Win32FileSteps files_;  // the settings file
  HANDLE instance_mutex_ = nullptr;
  bool instance_mutex_existed_ = false;
  std::unique_ptr<BackgroundDownloads> downloads_;  // posts to the message window
};

}  // namespace pulsator::win32
