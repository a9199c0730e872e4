// Drives the portal services the way the program does, one command per line
// on standard input, and reports on standard output (one line each):
//   start                    -> "started" | "refused <why>"
//   down|up L|R              presses or releases a button
//   click L|R [repress]      one tick's two events
//   fire L|R|LR PERIOD_MS COUNT [hold]
//                            COUNT clicks, each on its own absolute deadline (LR:
//                            both buttons at each, as two channels due together;
//                            hold: a hold-mode tick's release and press)
//                            -> "fired COUNT"
//   fire-bare L|R PERIOD_MS COUNT
//                            the same as the simplest portal client does it: each
//                            event a call waited for (the bench's reference)
//   fire-x11 L|R PERIOD_MS COUNT
//                            the same through the X11 click service (XTest, an X
//                            connection of its own), for comparison
//                            -> "fired COUNT" | "no X display"
//   x11-register VK          the X11 hot-key service (a key grab on XWayland) takes the
//                            key as hot key 9; with autoclick on, its press clicks
//                            through XTest -> "x11-register registered|taken|not-available"
//   move DX DY               a relative pointer motion -> "moved" | "move failed <why>"
//   held                     -> "held <left 0|1> <right 0|1>"
//   register ID MODS VK      -> "register ID registered|taken|not-available <active trigger>"
//   changed ID               -> "changed ID <the trigger the user chose instead>" (empty: none)
//   unregister ID            -> "unregistered ID"
//   available                -> "available <clicks 0|1> <hot keys 0|1>"
//   choice                   -> "choice hot-keys=x11|portal clicks=x11|portal native-window=0|1",
//                               then "notice <the start-up notice, lines joined by |>"
//   close                    -> "closed" (buttons released, session ended)
//   autoclick on|off         a hot-key press clicks the left button at once
//                            (the latency bench)
// and on its own: "pressed ID" for each hot-key press, "ended <why>" when
// the desktop ends the click session. SIGTERM, SIGINT and SIGHUP close the
// session (releasing every button) before the process ends.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/linux/portal/input_paths.h"
#include "platform/linux/portal/portal_shortcuts.h"
#include "platform/linux/portal/remote_desktop_pointer.h"
#include "platform/linux/posix/termination_signals.h"
#include "platform/linux/x11/x11_global_hot_keys.h"
#include "platform/linux/x11/x11_session.h"
#include "platform/linux/x11/xtest_pointer_input.h"

namespace {

using pulsator::HotKeyResult;
using pulsator::MouseButton;
using pulsator::VirtualKey;
using pulsator::portal::PortalShortcuts;
using pulsator::portal::RemoteDesktopPointer;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

MouseButton ButtonOf(const std::string& name) { return name == "R" ? MouseButton::Right : MouseButton::Left; }

const char* ResultName(HotKeyResult r) {
  switch (r) {
    case HotKeyResult::Registered: return "registered";
    case HotKeyResult::Taken: return "taken";
    case HotKeyResult::NotAvailable: return "not-available";
  }
  return "?";
}

// Clicks on deadlines counted from the first one, never from the last tick's
// end, so a late tick does not push the rest back.
void Fire(pulsator::PointerInput& pointer, const std::string& buttons, int period_ms, int count,
          const std::function<void()>& bare_click = nullptr, bool hold = false) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    const auto deadline = start + std::chrono::milliseconds(period_ms) * i;
    while (Clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      if (Clock::now() < deadline) usleep(200);
    }
    if (bare_click) {
      bare_click();
    } else {
      for (char b : buttons) pointer.SendClick(b == 'R' ? MouseButton::Right : MouseButton::Left, hold);
    }
  }
  Say("fired " + std::to_string(count));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  RemoteDesktopPointer pointer(bus);
  PortalShortcuts hot_keys(bus);
  pointer.SetClosedHandler([](const QString& why) { Say("ended " + why.toStdString()); });
  bool autoclick = false;
  hot_keys.SetPressHandler([&](int id) {
    if (autoclick) pointer.SendClick(MouseButton::Left, false);
    Say("pressed " + std::to_string(id));
  });

  pulsator::posix::TerminationSignals termination;
  QSocketNotifier signal_notifier(termination.Fd(), QSocketNotifier::Read);
  QObject::connect(&signal_notifier, &QSocketNotifier::activated, [&] {
    termination.Take();
    pointer.Close();
    Say("closed");
    app.exit(0);
  });

  // The X11 services over a connection of their own, opened at their first use.
  std::optional<pulsator::x11::Session> x11_session;
  std::optional<pulsator::x11::XTestPointerInput> x11_pointer;
  std::optional<pulsator::x11::X11GlobalHotKeys> x11_hot_keys;
  std::optional<QSocketNotifier> x11_events;
  auto open_x11 = [&]() -> bool {
    if (x11_session) return true;
    if (!x11_session.emplace().Open()) {
      x11_session.reset();
      return false;
    }
    x11_pointer.emplace(*x11_session);
    x11_hot_keys.emplace(*x11_session, [&] { QTimer::singleShot(0, [&] { x11_hot_keys->ReadEvents(); }); });
    x11_hot_keys->SetPressHandler([&](int id) {
      if (autoclick) x11_pointer->SendClick(MouseButton::Left, false);
      Say("pressed " + std::to_string(id));
    });
    x11_events.emplace(x11_session->Fd(), QSocketNotifier::Read);
    QObject::connect(&*x11_events, &QSocketNotifier::activated, [&] { x11_hot_keys->ReadEvents(); });
    return true;
  };
  std::string pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);
      pointer.Close();
      app.exit(0);
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      std::istringstream line(pending.substr(0, end));
      pending.erase(0, end + 1);
      std::string command, arg;
      line >> command;
      if (command == "start") {
        Say(pointer.Start() ? "started" : "refused " + pointer.LastError().toStdString());
      } else if (command == "down" || command == "up") {
        line >> arg;
        pointer.SendButton(ButtonOf(arg), command == "down");
      } else if (command == "click") {
        std::string repress;
        line >> arg >> repress;
        pointer.SendClick(ButtonOf(arg), repress == "repress");
      } else if (command == "fire") {
        int period = 0, count = 0;
        std::string mode;
        line >> arg >> period >> count >> mode;
        Fire(pointer, arg, period, count, nullptr, mode == "hold");
      } else if (command == "fire-bare") {
        int period = 0, count = 0;
        line >> arg >> period >> count;
        const int code = ButtonOf(arg) == MouseButton::Left ? 0x110 : 0x111;
        const QString session = pointer.SessionPath();
        Fire(pointer, arg, period, count, [&] {
          for (unsigned state : {1u, 0u}) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
                QStringLiteral("org.freedesktop.portal.RemoteDesktop"), QStringLiteral("NotifyPointerButton"));
            call.setArguments({QVariant::fromValue(QDBusObjectPath(session)), QVariantMap{}, code, state});
            bus.call(call, QDBus::Block, 5000);
          }
        });
      } else if (command == "fire-x11") {
        int period = 0, count = 0;
        line >> arg >> period >> count;
        if (!open_x11()) {
          Say("no X display");
          continue;
        }
        Fire(*x11_pointer, arg, period, count);
      } else if (command == "x11-register") {
        unsigned key = 0;
        line >> key;
        if (!open_x11()) {
          Say("no X display");
          continue;
        }
        const HotKeyResult r = x11_hot_keys->Register(9, 0, VirtualKey{static_cast<std::uint8_t>(key)});
        Say(std::string("x11-register ") + ResultName(r));
      } else if (command == "move") {
        double dx = 0, dy = 0;
        line >> dx >> dy;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.RemoteDesktop"), QStringLiteral("NotifyPointerMotion"));
        call.setArguments({QVariant::fromValue(QDBusObjectPath(pointer.SessionPath())), QVariantMap{}, dx, dy});
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        Say(reply.type() == QDBusMessage::ReplyMessage ? "moved" : "move failed " + reply.errorMessage().toStdString());
      } else if (command == "held") {
        Say(std::string("held ") + (pointer.ButtonHeld(MouseButton::Left) ? "1" : "0") + " " +
            (pointer.ButtonHeld(MouseButton::Right) ? "1" : "0"));
      } else if (command == "register") {
        int id = 0, mods = 0;
        unsigned key = 0;
        line >> id >> mods >> key;
        const HotKeyResult r = hot_keys.Register(id, static_cast<std::uint8_t>(mods),
                                                 VirtualKey{static_cast<std::uint8_t>(key)});
        Say("register " + std::to_string(id) + " " + ResultName(r) + " " +
            hot_keys.ActiveTrigger(id).toStdString());
      } else if (command == "changed") {
        int id = 0;
        line >> id;
        Say("changed " + std::to_string(id) + " " + hot_keys.ChangedTrigger(id));
      } else if (command == "unregister") {
        int id = 0;
        line >> id;
        hot_keys.Unregister(id);
        Say("unregistered " + std::to_string(id));
      } else if (command == "available") {
        Say(std::string("available ") + (pointer.Available() ? "1" : "0") + " " +
            (hot_keys.Available() ? "1" : "0"));
      } else if (command == "choice") {
        using pulsator::portal::InputPath;
        pulsator::portal::DesktopInput desktop;
        desktop.wayland_session = pulsator::portal::WaylandSession(std::getenv("WAYLAND_DISPLAY"),
                                                                    std::getenv("XDG_SESSION_TYPE"));
        desktop.remote_desktop = pointer.Available();
        desktop.global_shortcuts = hot_keys.Available();
        const auto choice = pulsator::portal::ChooseInput(
            desktop, pulsator::portal::X11Forced({}, std::getenv(pulsator::portal::kForceX11Variable)));
        auto name = [](InputPath p) { return p == InputPath::Portal ? "portal" : "x11"; };
        Say(std::string("choice hot-keys=") + name(choice.hot_keys) + " clicks=" + name(choice.clicks) +
            " native-window=" + (choice.native_window ? "1" : "0"));
        std::string notice = pulsator::portal::InputNotice(desktop, choice);
        for (char& c : notice)
          if (c == '\n') c = '|';
        Say("notice " + notice);
      } else if (command == "autoclick") {
        line >> arg;
        autoclick = arg == "on";
        Say("autoclick " + arg);
      } else if (command == "close") {
        pointer.Close();
        Say("closed");
      } else if (!command.empty()) {
        Say("unknown " + command);
      }
    }
  });
  return app.exec();
}
