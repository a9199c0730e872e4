// The tool on a Linux desktop.
#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/product.h"
#include "platform/platform_services.h"
#include "platform/portable/portable_profile_strings.h"
#include "platform/system_files.h"
#include "platform/system_signatures.h"
#include "platform/linux/input_roles.h"
#include "platform/linux/start_notice.h"
#include "platform/linux/posix/state_file.h"
#include "platform/linux/portal/input_paths.h"
#include "platform/linux/posix/command_line.h"
#include "platform/linux/posix/posix_file_steps.h"
#include "platform/linux/qt/qt_look.h"
#include "platform/linux/qt/qt_platform.h"
#include "release/release_identity.h"
#include "window/instance_check.h"
#include "window/main_window.h"

namespace {

// The notes of notices shown stay a few lines; a larger file is not ours.
constexpr std::size_t kMaxNoticeNotes = 64 * 1024;

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version answer without a display; anything else is refused.
  if (std::optional<int> exit_code = pulsator::posix::HandleCommandLine(argc, argv, pulsator::kWindowTitle))
    return *exit_code;
  namespace portal = pulsator::portal;
  const bool wayland_session = portal::WaylandSession(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  const bool force_x11 = portal::X11Forced(std::vector<std::string>(argv + 1, argv + argc),
                                           std::getenv(portal::kForceX11Variable));
  // On a Wayland session the window is a Wayland window of its own; the X11
  // hot keys and clicks keep their own connection to XWayland.
  const std::string toolkit_platform = portal::ToolkitPlatform(
      wayland_session, force_x11, std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"));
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
  // Hot keys and clicks: on a Wayland session the desktop's portals where it
  // offers them, else sway's own protocols, else the X11 ones over the tool's
  // X connection (XWayland).
  pulsator::linux_input::InputRoles input(platform, wayland_session, force_x11);
  pulsator::posix::PosixFileSteps file_steps;
  pulsator::portable::PortableProfileStrings profile(file_steps);
  pulsator::system::SystemFiles files;
  pulsator::system::SystemSignatures signatures;
  pulsator::PlatformServices services{input.Pointer(), input.HotKeys(), platform, platform, platform, profile,
                                      files,           platform,       platform, platform, signatures};
  pulsator::MainWindow program(services);
  program.Start();
  // Where hot keys or clicks do not reach every window, the user is told: on
  // standard error at every start (and by --help), and through the desktop's
  // notifications (no focus taken) once per desktop situation, never at a
  // start minimized (a game may be running).
  const std::string notice = input.Notice();
  if (!notice.empty()) {
    std::cerr << "pulsator: " << notice << "\n";
    const std::string notes_file = pulsator::linux_input::NoticeNotesFile();
    const std::string notes = pulsator::posix::ReadStateFile(notes_file, kMaxNoticeNotes).value_or("");
    const std::string situation =
        pulsator::linux_input::NoticeSituation(EnvironmentValue("XDG_CURRENT_DESKTOP"), notice);
    if (program.Window().State() != pulsator::WindowState::Minimized &&
        !pulsator::linux_input::NoticeShown(notes, situation)) {
      pulsator::linux_input::NotifyDesktop(pulsator::kAppTitle, notice, [notes_file, notes, situation] {
        if (!notes_file.empty())
          pulsator::posix::WriteStateFile(notes_file, pulsator::linux_input::WithNoticeShown(notes, situation));
      });
    }
  }
  return app.exec();
}
