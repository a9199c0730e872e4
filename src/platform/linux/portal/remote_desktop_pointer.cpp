#include "platform/linux/portal/remote_desktop_pointer.h"

#include <algorithm>
#include <cstddef>

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include "platform/linux/portal/portal_call.h"

namespace pulsator::portal {

namespace {

constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
constexpr unsigned kPointerDevice = 2;
// Linux input event codes (linux/input-event-codes.h).
constexpr int kButtonLeft = 0x110;
constexpr int kButtonRight = 0x111;
constexpr int kButtonMiddle = 0x112;

int EvdevButton(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return kButtonLeft;
    case MouseButton::Right: return kButtonRight;
    case MouseButton::Middle: return kButtonMiddle;
  }
  return kButtonLeft;
}
// A button's click still waiting behind the event in flight: its next tick
// is skipped.
constexpr std::ptrdiff_t kMaxWaitingEvents = 2;

QString Why(const PortalAnswer& answer, const char* step) {
  if (!answer.error.isEmpty()) return answer.error;
  if (answer.code == ResponseCode::Cancelled)
    return QStringLiteral("the desktop refused the request to click (%1)").arg(QLatin1String(step));
  return QStringLiteral("the desktop ended the request to click (%1)").arg(QLatin1String(step));
}

}  // namespace

RemoteDesktopPointer::RemoteDesktopPointer(QDBusConnection bus)
    : bus_(std::move(bus)), context_(std::make_unique<QObject>()) {}

RemoteDesktopPointer::~RemoteDesktopPointer() { Close(); }

bool RemoteDesktopPointer::Available() {
  if (!PortalPresent(bus_)) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(
      QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get.setArguments({QString::fromLatin1(kRemoteDesktop), QStringLiteral("version")});
  QDBusMessage reply = bus_.call(get, QDBus::Block, kCallTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

void RemoteDesktopPointer::SetClosedHandler(std::function<void(const QString&)> on_closed) {
  on_closed_ = std::move(on_closed);
}

bool RemoteDesktopPointer::Start(int timeout_ms) {
  if (state_ == State::Running) return true;
  // A refused or ended session may be asked for again (the user changed
  // their mind): each start begins afresh.
  Close();
  state_ = State::Idle;
  error_.clear();
  const QString interface = QString::fromLatin1(kRemoteDesktop);
  PortalAnswer created = CallPortal(bus_, interface, QStringLiteral("CreateSession"), {},
                                    {{QStringLiteral("session_handle_token"), NewToken()}}, kCallTimeoutMs);
  if (!created.Succeeded()) {
    state_ = State::Refused;
    error_ = Why(created, "session");
    return false;
  }
  session_ = created.results.value(QStringLiteral("session_handle")).toString();
  if (session_.isEmpty()) {
    state_ = State::Refused;
    error_ = QStringLiteral("the desktop gave no session");
    return false;
  }
  // Watch the session's end before it runs: the desktop may end it at once.
  closed_relay_ = std::make_unique<MessageRelay>(
      [this](const QDBusMessage&) { Ended(QStringLiteral("the desktop ended the session that clicks")); });
  ConnectPortalSignal(bus_, session_, QString::fromLatin1(kSessionInterface), QStringLiteral("Closed"),
                      closed_relay_.get());
  vanish_watch_ = std::make_unique<QDBusServiceWatcher>(
      QString::fromLatin1(kPortalService), bus_, QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(vanish_watch_.get(), &QDBusServiceWatcher::serviceUnregistered, [this] {
    Ended(QStringLiteral("the desktop's portal went away"));
  });

  const QVariant session = QVariant::fromValue(QDBusObjectPath(session_));
  PortalAnswer selected = CallPortal(bus_, interface, QStringLiteral("SelectDevices"), {session},
                                     {{QStringLiteral("types"), kPointerDevice}}, kCallTimeoutMs);
  PortalAnswer started;
  if (selected.Succeeded() && state_ == State::Idle)
    started = CallPortal(bus_, interface, QStringLiteral("Start"), {session, QString()}, {}, timeout_ms);
  const unsigned devices = started.results.value(QStringLiteral("devices")).toUInt();
  if (started.Succeeded() && state_ == State::Idle && (devices & kPointerDevice)) {
    state_ = State::Running;
    return true;
  }
  // A user's "no" ends the session too (GNOME says Closed before the
  // answer): the answer says more, so it wins.
  if (selected.code == ResponseCode::Cancelled) {
    error_ = Why(selected, "devices");
  } else if (started.code == ResponseCode::Cancelled) {
    error_ = Why(started, "start");
  } else if (state_ == State::Idle) {
    error_ = !selected.Succeeded() ? Why(selected, "devices")
             : !started.Succeeded() ? Why(started, "start")
                                    : QStringLiteral("the desktop allowed no pointer");
  }
  Close();
  state_ = State::Refused;
  return false;
}

void RemoteDesktopPointer::Notify(MouseButton button, bool down) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
      QString::fromLatin1(kRemoteDesktop), QStringLiteral("NotifyPointerButton"));
  call.setArguments({QVariant::fromValue(QDBusObjectPath(session_)), QVariantMap{},
                     EvdevButton(button), down ? 1u : 0u});
  queue_.push_back({call, button});
  held_[Index(button)] = down;
  if (!in_flight_) SendNext();
}

void RemoteDesktopPointer::SendNext() {
  in_flight_ = nullptr;
  if (queue_.empty() || state_ != State::Running) return;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(queue_.front().call, kCallTimeoutMs), context_.get());
  queue_.pop_front();
  in_flight_ = watcher;
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context_.get(), [this, watcher] {
    watcher->deleteLater();
    if (in_flight_ == watcher) SendNext();
  });
}

void RemoteDesktopPointer::Flush() {
  if (in_flight_) in_flight_->waitForFinished();
  in_flight_ = nullptr;
  while (!queue_.empty()) {
    bus_.call(queue_.front().call, QDBus::Block, kCallTimeoutMs);
    queue_.pop_front();
  }
}

void RemoteDesktopPointer::SendButton(MouseButton button, bool down) {
  if (state_ != State::Running) return;
  Notify(button, down);
}

void RemoteDesktopPointer::SendClick(MouseButton button, bool repress) {
  if (state_ != State::Running) return;
  // A desktop slower than the ticks would build a backlog that keeps
  // clicking after a stop: a tick that finds the button's last click still
  // waiting is skipped, as a late tick's missed ones are.
  const auto waiting = std::count_if(queue_.begin(), queue_.end(),
                                     [button](const Waiting& w) { return w.button == button; });
  if (waiting >= kMaxWaitingEvents) return;
  Notify(button, repress ? false : true);
  Notify(button, repress ? true : false);
}

void RemoteDesktopPointer::Ended(const QString& why) {
  if (state_ == State::Closed) return;
  const bool was_running = state_ == State::Running;
  state_ = State::Closed;
  error_ = why;
  // The compositor lets go of a closed session's buttons.
  held_ = {};
  if (was_running && on_closed_) on_closed_(why);
}

void RemoteDesktopPointer::Close() {
  if (session_.isEmpty()) return;
  if (state_ == State::Running) {
    for (MouseButton b : {MouseButton::Left, MouseButton::Right, MouseButton::Middle})
      if (held_[Index(b)]) Notify(b, false);
    Flush();
  }
  queue_.clear();
  in_flight_ = nullptr;
  if (closed_relay_)
    DisconnectPortalSignal(bus_, session_, QString::fromLatin1(kSessionInterface), QStringLiteral("Closed"),
                           closed_relay_.get());
  vanish_watch_.reset();
  if (state_ == State::Running || state_ == State::Idle) {
    QDBusMessage close = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), session_,
                                                        QString::fromLatin1(kSessionInterface),
                                                        QStringLiteral("Close"));
    // Waited for: the releases before it must have left before the process may end.
    bus_.call(close, QDBus::Block, kCallTimeoutMs);
    state_ = State::Closed;
  }
  held_ = {};
  session_.clear();
}

}  // namespace pulsator::portal
