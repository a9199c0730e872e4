// A stand-in for the desktop's real-time broker on a private bus, for the end
// to end tests: it owns the broker's name, grants MakeThreadRealtimeWithPID the
// way the broker does (round-robin, reset on fork) and prints each request:
//
//   fake_realtimekit            (bus address in DBUS_SESSION_BUS_ADDRESS)
//   -> "ready", then "grant <pid> <thread> <priority> <0|errno>" per request
#include <sched.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <cerrno>
#include <cstdio>

namespace {

constexpr const char* kInterface = "org.freedesktop.RealtimeKit1";

class Broker : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
    if (message.interface() != kInterface || message.member() != "MakeThreadRealtimeWithPID" ||
        message.arguments().size() != 3)
      return false;
    const QList<QVariant> args = message.arguments();
    qulonglong pid = args[0].toULongLong();
    qulonglong thread = args[1].toULongLong();
    uint priority = args[2].toUInt();
    sched_param param{};
    param.sched_priority = static_cast<int>(priority);
    int error = sched_setscheduler(static_cast<pid_t>(thread), SCHED_RR | SCHED_RESET_ON_FORK,
                                   &param) == 0 ? 0 : errno;
    std::printf("grant %llu %llu %u %d\n", pid, thread, priority, error);
    std::fflush(stdout);
    bus.send(error == 0 ? message.createReply()
                        : message.createErrorReply("org.freedesktop.DBus.Error.Failed",
                                                   "cannot schedule the thread"));
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  Broker broker;
  if (!bus.isConnected() || !bus.registerService(kInterface) ||
      !bus.registerVirtualObject("/org/freedesktop/RealtimeKit1", &broker)) {
    std::fprintf(stderr, "fake_realtimekit: cannot serve on the bus\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
