#include "platform/linux/qt/qt_platform.h"

#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <thread>
#include <utility>

#include "platform/linux/posix/posix_process.h"
#include "platform/linux/qt/qt_convert.h"
#include "platform/linux/qt/qt_window.h"
#include "platform/linux/posix/settings_location.h"
#include "platform/linux/x11/toolkit_xkb_events.h"

namespace pulsator::qt {
namespace {

// The message texts break lines with a carriage return alone.
QString MessageText(const std::string& text) {
  QString s = ToQString(text);
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// The platform whose program must end when exit() is called on the UI thread.
QtPlatform* g_platform = nullptr;
std::thread::id g_ui_thread;

}  // namespace

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

QtPlatform::QtPlatform(std::string startup_id, std::string ca_file)
    : startup_id_(std::move(startup_id)), downloads_(std::move(ca_file)) {
  if (x11_.Open()) {
    notifier_ = std::make_unique<QSocketNotifier>(x11_.Fd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnXEvents(); });
  }
  // Our clicks would otherwise wake the toolkit's threads at every tick.
  if (auto* toolkit_x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
    x11::LeaveButtonsOutOfKeyboardState(toolkit_x11->connection());
  instance_.on_activate = [this](const ActivationRequest& request) { Activate(request); };
  // A sound that could not be played after all is made up for by the bell,
  // rung from the loop's thread, which owns the X connection.
  sound_context_ = std::make_unique<QObject>();
  sound_ = std::make_unique<x11::EventSound>(
      x11_.XSetting("Net/SoundThemeName").value_or(""), [this] {
        QMetaObject::invokeMethod(sound_context_.get(), [this] { x11_.Bell(); }, Qt::QueuedConnection);
      });
  if (signals_.Installed()) {
    signal_notifier_ = std::make_unique<QSocketNotifier>(signals_.Fd(), QSocketNotifier::Read);
    QObject::connect(signal_notifier_.get(), &QSocketNotifier::activated, [this] {
      if (!signals_.Take().empty()) EndOnRequest();
    });
  }
  // The session manager ends the session by quitting the main loop.
  about_to_quit_ = QObject::connect(QCoreApplication::instance(),
                                    &QCoreApplication::aboutToQuit, [this] {
                                      if (on_quit_) EndOnRequest();
                                    });
  g_platform = this;
  g_ui_thread = std::this_thread::get_id();
  static bool hooked = std::atexit(&QtPlatform::OnExit) == 0;
  (void)hooked;
}

QtPlatform::~QtPlatform() {
  QObject::disconnect(about_to_quit_);
  g_platform = nullptr;
  signal_notifier_.reset();
  sound_.reset();
  notifier_.reset();
  views_.clear();
}

// --- The end of the program ---------------------------------------------------------

void QtPlatform::EndOnRequest() {
  // A second request while the first one runs changes nothing.
  if (!ending_) {
    ending_ = true;
    if (auto on_quit = on_quit_) on_quit();
  }
  QtPlatform::EndProcess();
}

void QtPlatform::OnExit() {
  // Only the UI thread's exit (Qt's, on a lost connection) runs the program's
  // end; the program's own ways out end with _exit and never get here.
  if (g_platform && g_platform->on_quit_ && std::this_thread::get_id() == g_ui_thread)
    g_platform->EndOnRequest();
}

// --- Feedback -------------------------------------------------------------------------

void QtPlatform::Beep() {
  if (!sound_->Play()) x11_.Bell();
}

std::string QtPlatform::DecimalSeparator() {
  const std::lconv* conv = std::localeconv();
  if (conv && conv->decimal_point && *conv->decimal_point) return conv->decimal_point;
  return ".";
}

std::string QtPlatform::GroupSeparator() {
  const std::lconv* conv = std::localeconv();
  if (conv && conv->thousands_sep) return conv->thousands_sep;
  return {};
}

void QtPlatform::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) {
  FormView* owner = ShownView();
  QMessageBox box(BoxIcon(icon), ToQString(title), MessageText(text), QMessageBox::Ok,
                  owner ? owner->Window() : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// --- Event loop --------------------------------------------------------------------------

void QtPlatform::ProcessPendingEvents() {
  timers_.RunDue();
  // Events a round trip pulled into Xlib's queue, where the socket does not
  // show them.
  OnXEvents();
  QCoreApplication::processEvents();
}

// --- Windows ---------------------------------------------------------------------------------

void QtPlatform::OpenWindow(Form& form) {
  if (views_.count(&form)) return;
  auto key_mapper = [this](unsigned keycode, unsigned keysym) {
    return x11_.VirtualKeyForKeycode(keycode, keysym);
  };
  views_[&form] = std::make_unique<FormView>(form, key_mapper);
}

void QtPlatform::CloseWindow(Form& form) { views_.erase(&form); }

FormView* QtPlatform::ShownView() {
  for (auto& [form, view] : views_)
    if (form->Visible()) return view.get();
  return nullptr;
}

// --- The X connection's events ---------------------------------------------------------------------

void QtPlatform::ReadXEventsSoon() {
  QTimer::singleShot(0, [this] { OnXEvents(); });
}

void QtPlatform::OnXEvents() {
  // The reader delivers each hot-key press before the events behind it.
  if (x_reader_)
    x_reader_();
  else
    x11_.ReadHotKeyPresses();
}

// --- Process and files ----------------------------------------------------------------------------

std::string QtPlatform::ExecutableDirectory() { return posix::ExecutableDirectory(); }
std::string QtPlatform::ExecutableName() { return posix::ExecutableName(); }
std::string QtPlatform::SettingsDirectory() { return posix::SettingsDirectory(); }

void QtPlatform::EndProcess() {
  // A download under way leaves no part of its file behind.
  downloads_.AbandonForExit();
  if (auto last_step = std::exchange(last_step_, nullptr)) last_step();
  // Whatever the program sent must reach the server before we go.
  x11_.Sync();
  std::fflush(nullptr);
  _exit(0);
}

// --- Look -----------------------------------------------------------------------------------

Contrast QtPlatform::RequestedContrast() {
  const char* gtk_theme = std::getenv("GTK_THEME");
  return ContrastOfThemes(gtk_theme ? gtk_theme : "", x11_.XSetting("Net/ThemeName").value_or(""));
}

// --- Single instance ------------------------------------------------------------------------------

bool QtPlatform::AnotherInstanceRunning(const std::string& app_name) {
  return instance_.AnotherRunning(app_name);
}

void QtPlatform::ActivateOtherInstance(const std::string& app_name) {
  // The launch is the user's action; without a launcher's time stamp, now is.
  if (OnWayland()) {
    // The launcher's token lets the running copy come to the front; the
    // compositor ends the launch feedback once it is used.
    instance_.ActivateOther(app_name, ActivationRequest{0, startup_id_});
    return;
  }
  ActivationRequest request{LaunchTimeOf(startup_id_), startup_id_};
  if (!request.time) request.time = x11_.ServerTime();
  instance_.ActivateOther(app_name, request);
  // The launcher waits for a window from this start, which will not come.
  x11_.EndStartupNotification(startup_id_);
  x11_.Sync();
}

void QtPlatform::Activate(const ActivationRequest& request) {
  FormView* view = ShownView();
  if (!view) return;
  if (OnWayland()) {
    // The toolkit hands the compositor the token it finds here as it
    // activates; a window raises only with a launcher's token, and a stale
    // one must not stand in for a missing one.
    if (request.startup_id.empty())
      qunsetenv("XDG_ACTIVATION_TOKEN");
    else
      qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(request.startup_id));
    view->Restore();
    return;
  }
  if (!x11_.WindowManagerActivates()) {
    view->Restore();
    return;
  }
  // The toolkit would ask with the time of the last event it saw, which a
  // window manager preventing focus stealing refuses (a flashing task-bar
  // entry); the second start's time stamp is the user's launch.
  view->ShowNormal();
  x11_.RequestActivation(view->Window()->winId(), request.time ? request.time : x11_.ServerTime());
}

}  // namespace pulsator::qt
