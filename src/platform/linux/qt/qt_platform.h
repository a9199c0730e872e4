// The roles of a Linux desktop that Qt serves: the windows, message boxes
// and the event loop with its timers, the process, the update's services and
// the single instance. It holds the tool's own connection to the X server
// (the bell, the window manager, and the events the X11 hot keys read); the
// hot keys and the clicks are role objects of their own
// (x11_global_hot_keys.h, xtest_pointer_input.h), composed by main.cpp.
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
//  [X] hot keys on Wayland: the desktop's GlobalShortcuts portal where it
//      offers one (portal_shortcuts.h), else through XWayland, so only while
//      an X11 program has the focus
//  [X] the window on a Wayland session: a Wayland window of its own (X11 where
//      forced, or where the toolkit's Wayland plugin is missing); a second
//      start raises it with the launcher's activation token (xdg-activation),
//      without one the compositor decides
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

#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "platform/process_services.h"
#include "platform/single_instance.h"
#include "platform/update_services.h"
#include "platform/linux/sound/event_sound.h"
#include "platform/linux/update/qt_downloads.h"
#include "platform/linux/instance/qt_instance.h"
#include "platform/linux/qt/qt_look.h"
#include "platform/linux/qt/qt_timers.h"
#include "platform/linux/posix/termination_signals.h"
#include "platform/linux/posix/tick_priority.h"
#include "platform/linux/x11/x11_session.h"

class QObject;
class QSocketNotifier;

namespace pulsator::qt {

class FormView;

// The toolkit runs on a Wayland compositor (else on an X server).
bool OnWayland();

class QtPlatform : public EventLoop,
                   public TimerService,
                   public Desktop,
                   public ProcessServices,
                   public UpdateServices,
                   public SingleInstance {
 public:
  // Needs the QApplication to exist. `startup_id`: the launcher's
  // startup-notification id (X11) or activation token (Wayland) this process
  // was started with (read before the toolkit takes it from the
  // environment), empty when none.
  // `ca_file`: the only authority trusted by the downloads (the test builds'
  // own); empty: the system's.
  explicit QtPlatform(std::string startup_id = {}, std::string ca_file = {});
  ~QtPlatform() override;

  void Arm(Timer& timer, int interval_ms) override { timers_.Arm(timer, interval_ms); }
  void Disarm(Timer& timer) override { timers_.Disarm(timer); }

  void Beep() override;
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
  void ProcessPendingEvents() override;
  void SetTickPriority(bool raised) override { tick_priority_.Set(raised); }

  void OpenWindow(Form& form) override;
  void CloseWindow(Form& form) override;
  // The C library's numeric format, which the toolkit set from the user's
  // environment (LC_ALL, LC_NUMERIC, LANG) at its start.
  std::string DecimalSeparator() override;
  std::string GroupSeparator() override;

  // The tool's own X connection, which the X11 hot keys and clicks share.
  x11::Session& X11() { return x11_; }
  // Who reads the connection's events as they arrive (the X11 hot keys);
  // without one they are read and dropped.
  void SetXEventReader(std::function<void()> reader) { x_reader_ = std::move(reader); }
  // One more read soon, from the loop: events a round trip pulled into
  // Xlib's queue, where the socket does not show them.
  void ReadXEventsSoon();

  std::string ExecutableDirectory() override;
  std::string ExecutableName() override;
  std::string SettingsDirectory() override;
  CheckedStart StartCheckedProgram(const std::string& program_file, const std::string& command_line,
                                   const std::string& working_directory,
                                   const AcceptProgram& accept) override;
  [[noreturn]] void EndProcess() override;
  void SetQuitHandler(std::function<void()> on_quit) override { on_quit_ = std::move(on_quit); }
  // Runs last on every way out, before the process ends: input that leaves
  // the process asynchronously (a portal session) is finished there.
  void SetLastStep(std::function<void()> last_step) { last_step_ = std::move(last_step); }

  // The update's services (qt_update_services.cpp).
  std::string ExecutableFileName() override;
  bool InstalledByPackageManager() override;
  bool OpenWebPage(const std::string& url) override;
  void StartDownload(const std::string& url, const std::string& file, std::uint64_t max_bytes,
                     std::function<void(bool ok)> done) override;

  // Whether the desktop asks for high contrast (its GTK theme).
  Contrast RequestedContrast();

  bool AnotherInstanceRunning(const std::string& app_name) override;
  void ActivateOtherInstance(const std::string& app_name) override;

 private:
  // Reads the X connection and delivers the hot-key presses, one at a time.
  void OnXEvents();
  // A second start's request: the window to the front, as the user's action.
  void Activate(const ActivationRequest& request);
  FormView* ShownView();
  // The system wants the program to end: the quit handler, then the end.
  [[noreturn]] void EndOnRequest();
  // Qt ends the process with exit() when its X connection is lost; from
  // then on only our own connection reaches the server.
  static void OnExit();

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
  std::function<void()> x_reader_;
  std::function<void()> last_step_;
  InstanceGuard instance_;
  std::string startup_id_;
  QtDownloads downloads_;
  // Made last and gone first: its thread may post to the loop until then.
  std::unique_ptr<QObject> sound_context_;
  std::unique_ptr<x11::EventSound> sound_;
};

}  // namespace pulsator::qt
