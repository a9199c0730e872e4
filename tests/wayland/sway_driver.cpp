// Drives sway's hot-key and click services the way the program does, one
// command per line on standard input, and reports on standard output (one
// line each):
//   register ID MODS VK   -> "register ID registered|taken|not-available <sway's combination>"
//   unregister ID         -> "unregistered ID"
//   fire L|R PERIOD_MS COUNT
//                         COUNT clicks through the click service, each on its own
//                         absolute deadline -> "fired COUNT"
//   fire-bare L|R PERIOD_MS COUNT
//                         the same from the simplest virtual-pointer client (a
//                         connection and a pointer of its own; it sleeps to each
//                         deadline and sends): the bench's reference -> "fired COUNT"
// and on its own: "pressed ID" for each hot-key press. The end of the input
// and SIGTERM, SIGINT and SIGHUP remove its bindings and release its buttons
// before the process ends.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/linux/posix/termination_signals.h"
#include "platform/linux/wlroots/sway_hot_keys.h"
#include "platform/linux/wlroots/virtual_pointer.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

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

std::uint32_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Clicks on deadlines counted from the first one, never from the last tick's
// end, the event loop running in between (as the program's timers do).
void Fire(pulsator::PointerInput& pointer, pulsator::MouseButton button, int period_ms, int count) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    const auto deadline = start + std::chrono::milliseconds(period_ms) * i;
    while (Clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      if (Clock::now() < deadline) usleep(200);
    }
    pointer.SendClick(button, false);
  }
  Say("fired " + std::to_string(count));
}

// The simplest client of the protocol: nothing but the protocol's calls.
class BarePointer {
 public:
  bool Connect() {
    display_ = wl_display_connect(nullptr);
    if (!display_) return false;
    wl_registry* registry = wl_display_get_registry(display_);
    static const wl_registry_listener listener = {
        [](void* data, wl_registry* r, std::uint32_t name, const char* interface, std::uint32_t) {
          if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
            *static_cast<zwlr_virtual_pointer_manager_v1**>(data) = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        },
        [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry_add_listener(registry, &listener, &manager_);
    wl_display_roundtrip(display_);
    if (!manager_) return false;
    pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, nullptr);
    return wl_display_roundtrip(display_) >= 0;
  }

  void Fire(std::uint32_t code, int period_ms, int count) {
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int i = 0; i < count; ++i) {
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
      for (auto state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
        zwlr_virtual_pointer_v1_button(pointer_, NowMs(), code, state);
        zwlr_virtual_pointer_v1_frame(pointer_);
      }
      wl_display_flush(display_);
      next.tv_nsec += period_ms * 1000000L;
      while (next.tv_nsec >= 1000000000L) {
        next.tv_nsec -= 1000000000L;
        ++next.tv_sec;
      }
    }
    wl_display_roundtrip(display_);
    Say("fired " + std::to_string(count));
  }

 private:
  wl_display* display_ = nullptr;
  zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  pulsator::wlroots::SwayHotKeys hot_keys;
  if (!hot_keys.Connect(std::getenv("SWAYSOCK"))) {
    Say("no sway");
    return 1;
  }
  hot_keys.SetPressHandler([](int id) { Say("pressed " + std::to_string(id)); });
  pulsator::wlroots::VirtualPointer pointer;
  if (!pointer.Connect()) {
    Say("no virtual pointer");
    return 1;
  }
  BarePointer bare;
  pulsator::posix::TerminationSignals termination;
  QSocketNotifier signal_notifier(termination.Fd(), QSocketNotifier::Read);
  QObject::connect(&signal_notifier, &QSocketNotifier::activated, [&] {
    termination.Take();
    hot_keys.UnbindAll();
    pointer.Finish();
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
      pointer.Finish();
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
      } else if (command == "fire" || command == "fire-bare") {
        std::string button;
        int period = 0, count = 0;
        line >> button >> period >> count;
        const bool right = button == "R";
        if (command == "fire") {
          Fire(pointer, right ? pulsator::MouseButton::Right : pulsator::MouseButton::Left, period, count);
        } else {
          static bool connected = bare.Connect();
          if (connected) bare.Fire(right ? BTN_RIGHT : BTN_LEFT, period, count);
          else Say("no bare pointer");
        }
      } else if (!command.empty()) {
        Say("unknown " + command);
      }
    }
  });
  return app.exec();
}
