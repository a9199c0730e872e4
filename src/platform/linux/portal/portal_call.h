// The desktop portals' request pattern over Qt D-Bus: a method call answered
// later by a Response signal on a request object whose path the caller can
// predict from its handle token. The signal is subscribed before the call,
// so a fast answer is never missed.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace pulsator::portal {

inline constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";
// How long a blocking call to the portal waits for its answer.
inline constexpr int kCallTimeoutMs = 5000;
// How long a call that may show the user a dialog waits (GNOME's
// "Add Keyboard Shortcuts", a permission): as long as a person may take.
inline constexpr int kUserAnswerTimeoutMs = 120000;

// The Response signal's codes.
enum class ResponseCode : unsigned { Success = 0, Cancelled = 1, Ended = 2 };

struct PortalAnswer {
  // Empty when the call itself failed or no Response came in time; `error`
  // then says why.
  std::optional<ResponseCode> code;
  QVariantMap results;
  QString error;
  // The Response came, in a shape no portal gives (`error` says which).
  bool malformed = false;
  bool Succeeded() const { return code == ResponseCode::Success; }
};

// Forwards whole D-Bus messages to a function: Qt D-Bus refuses some
// signals for slots with typed arguments (an `a{sv}` after a `t`), never for
// one taking the message.
class MessageRelay : public QObject {
  Q_OBJECT
 public:
  explicit MessageRelay(std::function<void(const QDBusMessage&)> on_message)
      : on_message_(std::move(on_message)) {}
 public slots:
  void Deliver(const QDBusMessage& message) { on_message_(message); }

 private:
  std::function<void(const QDBusMessage&)> on_message_;
};

// Subscribes `relay` to a signal of the portal service.
bool ConnectPortalSignal(QDBusConnection& bus, const QString& path, const QString& interface,
                         const QString& name, MessageRelay* relay);
void DisconnectPortalSignal(QDBusConnection& bus, const QString& path, const QString& interface,
                            const QString& name, MessageRelay* relay);

// Calls `method` of `interface` on the portal with `arguments`, then an
// options map (to which a fresh handle_token is added), and waits at most
// `timeout_ms` for its Response while the event loop runs.
PortalAnswer CallPortal(QDBusConnection& bus, const QString& interface, const QString& method,
                        QVariantList arguments, QVariantMap options, int timeout_ms);

// A token unique in this process, made of the characters a path allows.
QString NewToken();

// True while the portal service has an owner on the bus.
bool PortalPresent(QDBusConnection& bus);

}  // namespace pulsator::portal
