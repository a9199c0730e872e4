// The tool on a Linux desktop.
#include <QApplication>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/product.h"
#include "platform/x11/command_line.h"
#include "platform/x11/qt_look.h"
#include "platform/x11/qt_platform.h"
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
  pulsator::MainWindow program(platform);
  program.Start();
  return app.exec();
}
