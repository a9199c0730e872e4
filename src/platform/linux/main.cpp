// The tool on a Linux desktop.
#include <QApplication>
#include <QDBusConnection>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/product.h"
#include "platform/platform_services.h"
#include "platform/portable/portable_profile_strings.h"
#include "platform/system_files.h"
#include "platform/system_signatures.h"
#include "platform/linux/portal/input_paths.h"
#include "platform/linux/portal/portal_shortcuts.h"
#include "platform/linux/portal/remote_desktop_pointer.h"
#include "platform/linux/posix/command_line.h"
#include "platform/linux/posix/posix_file_steps.h"
#include "platform/linux/qt/qt_look.h"
#include "platform/linux/qt/qt_platform.h"
#include "platform/linux/wlroots/sway_hot_keys.h"
#include "platform/linux/wlroots/virtual_pointer.h"
#include "platform/linux/x11/x11_global_hot_keys.h"
#include "platform/linux/x11/xtest_pointer_input.h"
#include "release/release_identity.h"
#include "window/instance_check.h"
#include "window/main_window.h"

namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Runs `show` once, as soon as one of the program's windows has the focus, or
// after `patience` where none gets it. A compositor gives a new dialog the
// focus when its parent has it; one mapped before its parent is left behind.
void OnceAWindowHasTheFocus(QApplication& app, std::chrono::milliseconds patience, std::function<void()> show) {
  auto done = std::make_shared<bool>(false);
  auto run = [done, show = std::move(show)] {
    if (*done) return;
    *done = true;
    show();
  };
  if (QGuiApplication::focusWindow()) {
    QTimer::singleShot(0, &app, run);
    return;
  }
  auto focused = std::make_shared<QMetaObject::Connection>();
  *focused = QObject::connect(&app, &QGuiApplication::focusWindowChanged, &app, [&app, run, focused](QWindow* window) {
    if (!window) return;
    QObject::disconnect(*focused);
    QTimer::singleShot(0, &app, run);
  });
  QTimer::singleShot(patience, &app, run);
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version answer without a display; anything else is refused.
  if (std::optional<int> exit_code = pulsator::posix::HandleCommandLine(argc, argv, pulsator::kWindowTitle))
    return *exit_code;
  namespace portal = pulsator::portal;
  portal::DesktopInput desktop;
  desktop.wayland_session = portal::WaylandSession(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  const bool force_x11 = portal::X11Forced(std::vector<std::string>(argv + 1, argv + argc),
                                           std::getenv(portal::kForceX11Variable));
  // On a Wayland session the window is a Wayland window of its own; the X11
  // hot keys and clicks keep their own connection to XWayland.
  const std::string toolkit_platform = portal::ToolkitPlatform(
      desktop.wayland_session, force_x11, std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"));
  if (!toolkit_platform.empty()) setenv("QT_QPA_PLATFORM", toolkit_platform.c_str(), 1);
  // The launcher's id for this start: an X startup-notification id, or on
  // Wayland an activation token. The toolkit takes them from the environment
  // as it starts.
  const std::string x11_startup_id = EnvironmentValue("DESKTOP_STARTUP_ID");
  const std::string activation_token = EnvironmentValue("XDG_ACTIVATION_TOKEN");
  QApplication app(argc, argv);
  const std::string launch_id = pulsator::qt::OnWayland() ? activation_token : x11_startup_id;
  // The window's unload ends the process; Qt must not end it on its own.
  app.setQuitOnLastWindowClosed(false);

  // Release builds trust the system's certificate authorities; only the test
  // builds' identity names one of its own.
  pulsator::qt::QtPlatform platform(launch_id, pulsator::ThisRelease().ca_file);
  // A second start raises the running copy and ends here, before the desktop
  // is asked for anything (GNOME asks the user about the click session).
  pulsator::EndIfAnotherCopyRuns(platform, platform);
  pulsator::qt::ApplyLook(app, platform.RequestedContrast());
  // The roles are composed here, each on its own: on a Wayland session the
  // desktop's portals where it offers them (they reach native Wayland
  // windows), else the X11 ones over the tool's X connection (XWayland).
  std::optional<portal::RemoteDesktopPointer> portal_pointer;
  std::optional<portal::PortalShortcuts> portal_hot_keys;
  if (desktop.wayland_session && !force_x11) {
    portal_pointer.emplace(QDBusConnection::sessionBus());
    portal_hot_keys.emplace(QDBusConnection::sessionBus());
    // The click session is asked for now, where a desktop's dialog is
    // expected, never at a hot key; a refused one leaves the X11 clicks.
    desktop.remote_desktop = portal_pointer->Available() && portal_pointer->Start();
    desktop.global_shortcuts = portal_hot_keys->Available();
  }
  // Where no portal helps, sway's own ways (wlroots compositors): the pointer
  // made now lives as long as the program.
  std::optional<pulsator::wlroots::VirtualPointer> wlroots_pointer;
  std::optional<pulsator::wlroots::SwayHotKeys> sway_hot_keys;
  if (desktop.wayland_session && !force_x11) {
    if (!desktop.remote_desktop) desktop.virtual_pointer = wlroots_pointer.emplace().Connect();
    if (!desktop.global_shortcuts) desktop.sway_ipc = sway_hot_keys.emplace().Connect(std::getenv("SWAYSOCK"));
  }
  const portal::InputChoice choice = portal::ChooseInput(desktop, force_x11);

  pulsator::x11::Session& x11 = platform.X11();
  pulsator::x11::X11GlobalHotKeys x11_hot_keys(x11, [&platform] { platform.ReadXEventsSoon(); });
  pulsator::x11::XTestPointerInput x11_pointer(x11);
  pulsator::GlobalHotKeys& hot_keys = choice.hot_keys == portal::InputPath::Portal
                                          ? static_cast<pulsator::GlobalHotKeys&>(*portal_hot_keys)
                                      : choice.hot_keys == portal::InputPath::Wlroots
                                          ? static_cast<pulsator::GlobalHotKeys&>(*sway_hot_keys)
                                          : x11_hot_keys;
  pulsator::PointerInput& pointer = choice.clicks == portal::InputPath::Portal
                                        ? static_cast<pulsator::PointerInput&>(*portal_pointer)
                                    : choice.clicks == portal::InputPath::Wlroots
                                        ? static_cast<pulsator::PointerInput&>(*wlroots_pointer)
                                        : x11_pointer;
  if (choice.hot_keys == portal::InputPath::X11) platform.SetXEventReader([&x11_hot_keys] { x11_hot_keys.ReadEvents(); });
  if (choice.clicks == portal::InputPath::Portal) {
    // The session ends a button's press only when told: every way out
    // releases what it holds and closes it.
    platform.SetLastStep([&portal_pointer] { portal_pointer->Close(); });
    portal_pointer->SetClosedHandler([&platform](const QString& why) {
      platform.ShowMessage("The desktop ended the click session: " + why.toStdString(), pulsator::kAppTitle,
                           pulsator::MessageIcon::Error);
    });
  } else if (portal_pointer) {
    portal_pointer->Close();
  }
  if (choice.clicks == portal::InputPath::Wlroots || choice.hot_keys == portal::InputPath::Wlroots) {
    // sway keeps a held button down, and our bindings bound, after we go:
    // every way out releases and unbinds.
    platform.SetLastStep([&, portal_clicks = choice.clicks == portal::InputPath::Portal] {
      if (portal_clicks) portal_pointer->Close();
      if (wlroots_pointer) wlroots_pointer->Finish();
      if (sway_hot_keys) sway_hot_keys->UnbindAll();
    });
  }
  pulsator::posix::PosixFileSteps file_steps;
  pulsator::portable::PortableProfileStrings profile(file_steps);
  pulsator::system::SystemFiles files;
  pulsator::system::SystemSignatures signatures;
  pulsator::PlatformServices services{pointer,  hot_keys, platform, platform, platform, profile,
                                      files,    platform, platform, platform, signatures};
  pulsator::MainWindow program(services);
  program.Start();
  // Where hot keys or clicks do not reach every window, the user is told
  // once, over the window, as it opens.
  const std::string notice = portal::InputNotice(desktop, choice);
  if (!notice.empty())
    OnceAWindowHasTheFocus(app, std::chrono::seconds(2), [&platform, notice] {
      platform.ShowMessage(notice, pulsator::kAppTitle, pulsator::MessageIcon::Information);
    });
  return app.exec();
}
