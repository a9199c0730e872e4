#include "platform/x11/qt_platform.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

#include "platform/portable/files.h"
#include "platform/portable/profile_file.h"
#include "platform/x11/curl_download.h"
#include "platform/x11/posix_process.h"
#include "platform/x11/qt_convert.h"
#include "platform/x11/qt_window.h"

namespace pulsator::qt {
namespace {

std::intptr_t DefaultWindowProc(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) {
  return 0;
}

// The message texts break lines with a carriage return alone.
QString MessageText(const std::string& text) {
  QString s = ToQString(text);
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}

}  // namespace

QtPlatform::QtPlatform() {
  if (x11_.Open()) {
    notifier_ = std::make_unique<QSocketNotifier>(x11_.Fd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnXEvents(); });
  }
  instance_.on_activate = [this] {
    if (FormView* view = ShownView()) view->Restore();
  };
}

QtPlatform::~QtPlatform() {
  notifier_.reset();
  windows_.clear();
}

// --- Input and feedback ------------------------------------------------------------

void QtPlatform::MouseEvent(std::uint32_t flags) {
  if (flags & kLeftDown) x11_.FakeButton(1, true);
  if (flags & kLeftUp) x11_.FakeButton(1, false);
  if (flags & kRightDown) x11_.FakeButton(3, true);
  if (flags & kRightUp) x11_.FakeButton(3, false);
}

void QtPlatform::Beep() { x11_.Bell(); }

void QtPlatform::MessageBox(const std::string& text, const std::string& title, MessageIcon icon) {
  QMessageBox::Icon qicon = icon == MessageIcon::Critical      ? QMessageBox::Critical
                            : icon == MessageIcon::Information ? QMessageBox::Information
                                                               : QMessageBox::NoIcon;
  FormView* owner = ShownView();
  QMessageBox box(qicon, ToQString(title), MessageText(text), QMessageBox::Ok,
                  owner ? owner->Window() : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void QtPlatform::DoEvents() {
  if (x11_.HasQueuedEvents()) OnXEvents();
  QCoreApplication::processEvents();
}

// --- Windows and hot keys ---------------------------------------------------------------

WindowHandle QtPlatform::CreateWindowFor(Form& form) {
  WindowHandle handle = next_window_++;
  auto mapper = [this](unsigned keycode, unsigned keysym) {
    return x11_.VirtualKeyForKeycode(keycode, keysym);
  };
  windows_[handle] = {std::make_unique<FormView>(form, mapper), &DefaultWindowProc};
  return handle;
}

void QtPlatform::DestroyWindow(WindowHandle window) {
  for (auto it = hotkeys_.begin(); it != hotkeys_.end();) {
    if (it->second.first == window) {
      x11_.UngrabHotKey(it->first);
      it = hotkeys_.erase(it);
    } else {
      ++it;
    }
  }
  windows_.erase(window);
}

WndProc QtPlatform::SetWindowProc(WindowHandle window, WndProc proc) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return nullptr;
  return std::exchange(it->second.proc, proc);
}

std::intptr_t QtPlatform::CallWindowProc(WndProc proc, WindowHandle window, std::uint32_t message,
                                         std::uintptr_t wparam, std::intptr_t lparam) {
  return proc ? proc(window, message, wparam, lparam) : 0;
}

bool QtPlatform::RegisterHotKey(WindowHandle window, int id, std::uint8_t modifiers,
                                std::uint32_t key_code) {
  if (!windows_.count(window)) return false;
  for (const auto& [grab, owner] : hotkeys_)
    if (owner == std::make_pair(window, id)) return false;  // id in use on this window
  int grab = next_grab_++;
  bool ok = x11_.GrabHotKey(grab, modifiers, key_code);
  if (ok) hotkeys_[grab] = {window, id};
  ReadLaterIfQueued();
  return ok;
}

void QtPlatform::UnregisterHotKey(WindowHandle window, int id) {
  for (auto it = hotkeys_.begin(); it != hotkeys_.end(); ++it) {
    if (it->second == std::make_pair(window, id)) {
      x11_.UngrabHotKey(it->first);
      hotkeys_.erase(it);
      break;
    }
  }
  ReadLaterIfQueued();
}

void QtPlatform::ReadLaterIfQueued() {
  // A round trip may have pulled events into Xlib's queue; the socket will
  // not tell about those.
  if (x11_.HasQueuedEvents()) QTimer::singleShot(0, [this] { OnXEvents(); });
}

void QtPlatform::OnXEvents() {
  for (int grab : x11_.ReadHotKeyPresses()) {
    auto it = hotkeys_.find(grab);
    if (it != hotkeys_.end()) presses_.push_back(it->second);
  }
  // One message at a time; a handler that lets the loop run may take the
  // next one itself, nested, as the window system would deliver it.
  while (!presses_.empty()) {
    auto [window, id] = presses_.front();
    presses_.pop_front();
    auto w = windows_.find(window);
    if (w == windows_.end()) continue;
    CallWindowProc(w->second.proc, window, kWmHotKey, static_cast<std::uintptr_t>(id), 0);
  }
}

FormView* QtPlatform::ShownView() {
  for (auto& [handle, window] : windows_)
    if (window.view->GetForm().Visible()) return window.view.get();
  return nullptr;
}

// --- Profile strings and files ------------------------------------------------------------

std::string QtPlatform::Resolve(const std::string& path) {
  return portable::ResolveIn(CurrentDirectory(), path);
}

std::string QtPlatform::GetProfileString(const std::string& section, const std::string& key,
                                         const std::string& path) {
  return portable::ReadProfileString(section, key, Resolve(path));
}

bool QtPlatform::WriteProfileString(const std::string& section, const std::string& key,
                                    const std::string& value, const std::string& path) {
  return portable::WriteProfileString(section, key, value, Resolve(path));
}

std::string QtPlatform::ExecutableDirectory() { return posix::ExecutableDirectory(); }
std::string QtPlatform::ExecutableName() { return posix::ExecutableName(); }
std::string QtPlatform::CurrentDirectory() { return posix::CurrentDirectory(); }
bool QtPlatform::FileExists(const std::string& path) { return portable::FileExists(Resolve(path)); }
bool QtPlatform::CreateEmptyFile(const std::string& path) {
  return portable::CreateEmptyFile(Resolve(path));
}
bool QtPlatform::StartProcess(const std::string& command_line) {
  return posix::StartProcess(command_line);
}

void QtPlatform::EndProcess() {
  // Whatever the program sent must reach the server before we go.
  x11_.Sync();
  std::fflush(nullptr);
  _exit(0);
}

bool QtPlatform::DownloadToFile(const std::string& url, const std::string& file) {
  return posix::DownloadToFile(url, Resolve(file));
}

// --- Single instance ------------------------------------------------------------------------------

bool QtPlatform::PreviousInstanceRunning(const std::string& app_title) {
  return instance_.AnotherRunning(app_title);
}

void QtPlatform::ActivatePreviousInstance(const std::string& app_title) {
  instance_.ActivateOther(app_title);
}

}  // namespace pulsator::qt
