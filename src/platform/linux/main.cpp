// The tool on a Linux desktop.
#include <QApplication>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/product.h"
#include "platform/platform_services.h"
#include "platform/portable/portable_profile_strings.h"
#include "platform/system_files.h"
#include "platform/system_signatures.h"
#include "platform/linux/posix/command_line.h"
#include "platform/linux/posix/posix_file_steps.h"
#include "platform/linux/qt/qt_look.h"
#include "platform/linux/qt/qt_platform.h"
#include "platform/linux/x11/x11_global_hot_keys.h"
#include "platform/linux/x11/xtest_pointer_input.h"
#include "release/release_identity.h"
#include "window/main_window.h"

int main(int argc, char** argv) {
  // --help and --version answer without a display; anything else is refused.
  if (std::optional<int> exit_code = pulsator::posix::HandleCommandLine(argc, argv, pulsator::kWindowTitle))
    return *exit_code;
  // Global hot keys and synthetic clicks go through the X server; on a
  // Wayland desktop that is XWayland.
  if (!std::getenv("QT_QPA_PLATFORM") && std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The toolkit takes the launcher's id from the environment as it starts.
  const char* startup_id = std::getenv("DESKTOP_STARTUP_ID");
  std::string launch_id = startup_id ? startup_id : "";
  QApplication app(argc, argv);
  // The window's unload ends the process; Qt must not end it on its own.
  app.setQuitOnLastWindowClosed(false);

  // Release builds trust the system's certificate authorities; only the test
  // builds' identity names one of its own.
  pulsator::qt::QtPlatform platform(launch_id, pulsator::ThisRelease().ca_file);
  pulsator::qt::ApplyLook(app, platform.RequestedContrast());
  // The roles are composed here: the hot keys and the clicks are objects of
  // their own over the tool's X connection, so that another implementation
  // (a desktop portal's) can take either place without touching the other.
  pulsator::x11::Session& x11 = platform.X11();
  pulsator::x11::X11GlobalHotKeys hot_keys(x11, [&platform] { platform.ReadXEventsSoon(); });
  platform.SetXEventReader([&hot_keys] { hot_keys.ReadEvents(); });
  pulsator::x11::XTestPointerInput pointer(x11);
  pulsator::posix::PosixFileSteps file_steps;
  pulsator::portable::PortableProfileStrings profile(file_steps);
  pulsator::system::SystemFiles files;
  pulsator::system::SystemSignatures signatures;
  pulsator::PlatformServices services{pointer,  hot_keys, platform, platform, platform, profile,
                                      files,    platform, platform, platform, signatures};
  pulsator::MainWindow program(services);
  program.Start();
  return app.exec();
}
