// The updater on a Linux desktop (pulsator-update): started by the tool with
// its command line, in the tool's folder.
#include <QApplication>
#include <cstdlib>
#include <string>

#include "platform/system_files.h"
#include "platform/system_signatures.h"
#include "platform/linux/updater/qt_updater_system.h"
#include "release/release_identity.h"
#include "updater/update_job.h"

int main(int argc, char** argv) {
  // The tool passes one unquoted line, which the system split on blanks.
  std::string arguments;
  for (int i = 1; i < argc; ++i) arguments += (i > 1 ? " " : "") + std::string(argv[i]);
  if (!std::getenv("QT_QPA_PLATFORM") && std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The toolkit sees only the program's name: the tool's arguments (a file
  // name with blanks, say "x -platform y") are no options of its own.
  int toolkit_argc = 1;
  char* toolkit_argv[] = {argv[0], nullptr};
  QApplication app(toolkit_argc, toolkit_argv);
  app.setQuitOnLastWindowClosed(false);
  const pulsator::ReleaseIdentity& release = pulsator::ThisRelease();
  pulsator::qt::QtUpdaterSystem system(release.ca_file);
  // The same file services and signatures as the tool's.
  pulsator::system::SystemFiles files;
  pulsator::system::SystemSignatures signatures;
  return pulsator::updater::RunUpdateJob({system, files, signatures}, release, arguments);
}
