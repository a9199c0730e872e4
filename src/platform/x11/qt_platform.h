// The platform on a Linux desktop: Qt 6 Widgets for the windows, message
// boxes and the event loop; a connection of our own to the X server for the
// global hot keys, synthetic clicks and the bell.
//
// Implemented, and where it differs from the Windows back end:
//  [X] windows: one Qt top-level widget per form, a child widget per control;
//      the design's twips at 15 to a pixel, fonts at 96 dpi, scaled by Qt's
//      device-independent pixels on high-DPI screens
//  [X] hot keys by passive key grabs (XGrabKey) on the root window, for every
//      state of CapsLock and NumLock; keypad digits only with NumLock on
//  [X] a held hot key counts once (detectable auto-repeat, or the repeat's
//      release/press pairs dropped)
//  [X] Taken when another client holds a combination (BadAccess);
//      NotAvailable when the keyboard map has no key for it
//  [ ] hot keys on Wayland: through XWayland, so only while an X11 program
//      has the focus
//  [X] clicks by XTest at the pointer's position; they reach every client,
//      so the foreground is always reachable
//  [X] beep: the desktop's "bell" event sound through the user's sound server
//      (libcanberra, PulseAudio protocol, on a thread of its own); the X bell
//      where no sound server answers (silent where the server's bell is off)
//  [ ] the message box's alert sound: Qt's boxes on X11 make none
//  [X] high contrast: a GTK high-contrast theme ($GTK_THEME or the XSETTINGS
//      theme name) turns the design's fixed colours into the system palette
//  [X] timers: the deadline scheduler and one timerfd on the event loop;
//      no wake-up while no timer is armed
//  [X] tick priority: round-robin real-time, taken by the thread itself or
//      granted by RealtimeKit, its CPU time capped (Windows: time-critical
//      thread priority, no privilege needed)
//  [X] settings file and files: the portable ones; a write goes through a
//      new file beside the old one, flushed to the disk (fsync) and renamed
//      over it, or in place with room reserved first where the folder takes
//      no new file; beside the executable, except for a copy installed in the
//      build's install prefix, whose settings live in $XDG_CONFIG_HOME/pulsator
//      (Windows: the system's profile strings, always beside the program)
//  [X] starting a program: posix_spawn; a name without a slash is looked for
//      in the current directory, then along PATH; focus is the window
//      manager's decision
//  [X] download: libcurl on a thread of its own, the outcome delivered on the
//      event loop; a certificate authority of the tests' own only where the
//      test builds pass one (Windows: the system's store only)
//  [X] installed copy (owned by the package manager): the executable lies
//      in the install prefix's bin folder; web pages open through the
//      desktop's browser (xdg-open)
//  [X] signatures: SHA-256 and ECDSA P-256 by OpenSSL's libcrypto
//  [X] single instance: a lock file and a local socket in $XDG_RUNTIME_DIR
//      (or a private folder in /tmp), per user rather than per desktop
//      session; a second start hands the running copy its launch time stamp
//      and ends its launcher's startup notification
//  [X] hot keys while another client holds an active keyboard grab: the X
//      Input Extension's raw key events (the grabbing client sees the key too)
//  [X] hot keys follow the keyboard layout and its group
//  [X] the system's request to end: SIGTERM, SIGINT and SIGHUP (through a
//      pipe into the event loop), the toolkit's loss of its X connection
//      (xkill on the window; the release goes through our own connection),
//      and the session manager's end of the session (Qt's main loop quits)
#pragma once

#include <QMetaObject>
#include <functional>
#include <map>
#include <memory>

#include "platform/portable/portable_files_platform.h"
#include "platform/x11/event_sound.h"
#include "platform/x11/posix_file_steps.h"
#include "platform/x11/qt_downloads.h"
#include "platform/x11/qt_instance.h"
#include "platform/x11/qt_look.h"
#include "platform/x11/qt_timers.h"
#include "platform/x11/termination_signals.h"
#include "platform/x11/tick_priority.h"
#include "platform/x11/x11_session.h"

class QObject;
class QSocketNotifier;

namespace pulsator::qt {

class FormView;

class QtPlatform : public portable::PortableFilesPlatform {
 public:
  // Needs the QApplication to exist. `startup_id`: the launcher's
  // startup-notification id this process was started with (read before the
  // toolkit takes it from the environment), empty when none.
  // `ca_file`: the only authority trusted by the downloads (the test builds'
  // own); empty: the system's.
  explicit QtPlatform(std::string startup_id = {}, std::string ca_file = {});
  ~QtPlatform() override;

  void Arm(Timer& timer, int interval_ms) override { timers_.Arm(timer, interval_ms); }
  void Disarm(Timer& timer) override { timers_.Disarm(timer); }

  void SendButton(MouseButton button, bool down) override;
  void SendClick(MouseButton button, bool repress) override;
  // XTest input reaches every client of the display.
  bool InputReachesForeground() override { return true; }
  void Beep() override;
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
  void ProcessPendingEvents() override;
  void SetTickPriority(bool raised) override { tick_priority_.Set(raised); }

  void OpenWindow(Form& form) override;
  void CloseWindow(Form& form) override;
  // The C library's numeric format, which the toolkit set from the user's
  // environment (LC_ALL, LC_NUMERIC, LANG) at its start.
  std::string DecimalSeparator() override;

  void SetHotKeyHandler(std::function<void(int id)> on_press) override;
  HotKeyResult RegisterHotKey(int id, std::uint8_t modifiers, VirtualKey key) override;
  void UnregisterHotKey(int id) override;

  std::string ExecutableDirectory() override;
  std::string ExecutableName() override;
  std::string SettingsDirectory() override;
  std::string CurrentDirectory() override;
  CheckedStart StartCheckedProgram(const std::string& program_file, const std::string& command_line,
                                   const std::string& working_directory,
                                   const AcceptProgram& accept) override;
  [[noreturn]] void EndProcess() override;
  void SetQuitHandler(std::function<void()> on_quit) override { on_quit_ = std::move(on_quit); }

  // The update's services (qt_update_services.cpp).
  std::string ExecutableFileName() override;
  bool InstalledByPackageManager() override;
  bool OpenWebPage(const std::string& url) override;
  void StartDownload(const std::string& url, const std::string& file, std::uint64_t max_bytes,
                     std::function<void(bool ok)> done) override;
  std::optional<Sha256Digest> FileSha256(const std::string& path) override;
  bool VerifyP256Sha256(const P256PublicKey& key, std::string_view data,
                        const P256Signature& signature) override;

  // Whether the desktop asks for high contrast (its GTK theme).
  Contrast RequestedContrast();

  bool AnotherInstanceRunning(const std::string& app_name) override;
  void ActivateOtherInstance(const std::string& app_name) override;

 protected:
  portable::FileSteps& Files() override { return files_; }

 private:
  // Reads the X connection and delivers the hot-key presses, one at a time.
  void OnXEvents();
  void ReadLaterIfQueued();
  // A second start's request: the window to the front, as the user's action.
  void Activate(const ActivationRequest& request);
  FormView* ShownView();
  // The system wants the program to end: the quit handler, then the end.
  [[noreturn]] void EndOnRequest();
  // Qt ends the process with exit() when its X connection is lost; from
  // then on only our own connection reaches the server.
  static void OnExit();

  posix::PosixFileSteps files_;
  LoopTimers timers_;
  TickPriority tick_priority_;
  x11::Session x11_;
  std::unique_ptr<QSocketNotifier> notifier_;
  posix::TerminationSignals signals_;
  std::unique_ptr<QSocketNotifier> signal_notifier_;
  std::function<void()> on_quit_;
  QMetaObject::Connection about_to_quit_;
  bool ending_ = false;
  std::map<Form*, std::unique_ptr<FormView>> views_;
  std::function<void(int id)> on_hot_key_;
  InstanceGuard instance_;
  std::string startup_id_;
  QtDownloads downloads_;
  // Made last and gone first: its thread may post to the loop until then.
  std::unique_ptr<QObject> sound_context_;
  std::unique_ptr<x11::EventSound> sound_;
};

}  // namespace pulsator::qt
