// Drives sway's hot-key service the way the program does, one command per
// line on standard input, and reports on standard output (one line each):
//   register ID MODS VK   -> "register ID registered|taken|not-available <sway's combination>"
//   unregister ID         -> "unregistered ID"
// and on its own: "pressed ID" for each hot-key press. The end of the input
// and SIGTERM, SIGINT and SIGHUP remove its bindings before the process ends.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/linux/posix/termination_signals.h"
#include "platform/linux/wlroots/sway_hot_keys.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

const char* ResultName(pulsator::HotKeyResult r) {
  switch (r) {
    case pulsator::HotKeyResult::Registered: return "registered";
    case pulsator::HotKeyResult::Taken: return "taken";
    case pulsator::HotKeyResult::NotAvailable: return "not-available";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  pulsator::wlroots::SwayHotKeys hot_keys;
  if (!hot_keys.Connect(std::getenv("SWAYSOCK"))) {
    Say("no sway");
    return 1;
  }
  hot_keys.SetPressHandler([](int id) { Say("pressed " + std::to_string(id)); });
  pulsator::posix::TerminationSignals termination;
  QSocketNotifier signal_notifier(termination.Fd(), QSocketNotifier::Read);
  QObject::connect(&signal_notifier, &QSocketNotifier::activated, [&] {
    termination.Take();
    hot_keys.UnbindAll();
    app.exit(0);
  });
  std::string pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);
      hot_keys.UnbindAll();
      app.exit(0);
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      std::istringstream line(pending.substr(0, end));
      pending.erase(0, end + 1);
      std::string command;
      line >> command;
      if (command == "register") {
        int id = 0, mods = 0;
        unsigned key = 0;
        line >> id >> mods >> key;
        const pulsator::HotKeyResult r = hot_keys.Register(id, static_cast<std::uint8_t>(mods),
                                                           pulsator::VirtualKey{static_cast<std::uint8_t>(key)});
        Say("register " + std::to_string(id) + " " + ResultName(r) + " " + hot_keys.BoundCombo(id));
      } else if (command == "unregister") {
        int id = 0;
        line >> id;
        hot_keys.Unregister(id);
        Say("unregistered " + std::to_string(id));
      } else if (!command.empty()) {
        Say("unknown " + command);
      }
    }
  });
  return app.exec();
}
