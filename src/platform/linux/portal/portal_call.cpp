#include "platform/linux/portal/portal_call.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QTimer>

namespace pulsator::portal {

namespace {

constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// A Response's arguments: the code and the results.
constexpr const char* kResponseSignature = "ua{sv}";

// The request object's path the portal will use: the caller's unique name
// without its colon, dots as underscores, then the token.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
  QString sender = bus.baseService();
  sender.remove(0, 1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

}  // namespace

QString NewToken() {
  static unsigned counter = 0;
  return QStringLiteral("pulsator_%1_%2").arg(static_cast<long>(getpid())).arg(++counter);
}

bool ConnectPortalSignal(QDBusConnection& bus, const QString& path, const QString& interface,
                         const QString& name, MessageRelay* relay) {
  return bus.connect(QString::fromLatin1(kPortalService), path, interface, name, relay,
                     SLOT(Deliver(QDBusMessage)));
}

void DisconnectPortalSignal(QDBusConnection& bus, const QString& path, const QString& interface,
                            const QString& name, MessageRelay* relay) {
  bus.disconnect(QString::fromLatin1(kPortalService), path, interface, name, relay,
                 SLOT(Deliver(QDBusMessage)));
}

bool PortalPresent(QDBusConnection& bus) {
  if (!bus.isConnected() || !bus.interface()) return false;
  return bus.interface()->isServiceRegistered(QString::fromLatin1(kPortalService)).value();
}

PortalAnswer CallPortal(QDBusConnection& bus, const QString& interface, const QString& method,
                        QVariantList arguments, QVariantMap options, int timeout_ms) {
  PortalAnswer answer;
  if (!bus.isConnected()) {
    answer.error = QStringLiteral("no session bus");
    return answer;
  }
  const QString token = NewToken();
  options.insert(QStringLiteral("handle_token"), token);
  const QString path = RequestPath(bus, token);

  QEventLoop loop;
  bool answered = false;
  MessageRelay relay([&](const QDBusMessage& message) {
    // Reading the results as a map when they are something else crashes Qt's
    // demarshalling: an answer of another shape is the portal's failure.
    if (message.signature() != QLatin1String(kResponseSignature)) {
      answer.error = QStringLiteral("the desktop answered %1.%2 with (%3) where (%4) was due")
                         .arg(interface, method, message.signature(), QLatin1String(kResponseSignature));
      answer.malformed = true;
    } else {
      const QList<QVariant> args = message.arguments();
      answer.code = static_cast<ResponseCode>(args.at(0).toUInt());
      answer.results = qdbus_cast<QVariantMap>(args.at(1));
    }
    answered = true;
    loop.quit();
  });
  if (!ConnectPortalSignal(bus, path, QString::fromLatin1(kRequestInterface),
                           QStringLiteral("Response"), &relay)) {
    answer.error = QStringLiteral("cannot watch the portal's answer: %1").arg(bus.lastError().message());
    return answer;
  }

  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService),
                                                     QString::fromLatin1(kPortalPath), interface, method);
  arguments.append(options);
  call.setArguments(arguments);
  QDBusPendingCallWatcher watcher(bus.asyncCall(call, timeout_ms));
  QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
    if (watcher.isError()) {
      answer.error = QStringLiteral("%1.%2 failed: %3").arg(interface, method, watcher.error().message());
      loop.quit();
    }
  });
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(timeout_ms);
  if (!answered && answer.error.isEmpty()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  DisconnectPortalSignal(bus, path, QString::fromLatin1(kRequestInterface), QStringLiteral("Response"),
                         &relay);
  if (!answered && answer.error.isEmpty())
    answer.error = QStringLiteral("%1.%2 gave no answer within %3 ms").arg(interface, method).arg(timeout_ms);
  return answer;
}

}  // namespace pulsator::portal
