#include "platform/linux/portal/remote_desktop_pointer.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include "platform/linux/portal/portal_call.h"
#include "platform/linux/posix/state_file.h"

namespace pulsator::portal {

namespace {

constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
constexpr unsigned kPointerDevice = 2;
// The interface's version from which SelectDevices takes persist_mode and
// restore_token; persist_mode 2 keeps the permission until the user revokes it.
constexpr unsigned kPersistentVersion = 2;
constexpr unsigned kPersistUntilRevoked = 2;
constexpr std::size_t kMaxTokenSize = 4096;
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
QString Why(const PortalAnswer& answer, const char* step) {
  if (!answer.error.isEmpty()) return answer.error;
  if (answer.code == ResponseCode::Cancelled)
    return QStringLiteral("the desktop refused the request to click (%1)").arg(QLatin1String(step));
  return QStringLiteral("the desktop ended the request to click (%1)").arg(QLatin1String(step));
}

}  // namespace

std::string RemoteDesktopPointer::TokenFile() {
  const std::string folder = posix::StateFolder();
  return folder.empty() ? std::string() : folder + "/remote-desktop-token";
}

RemoteDesktopPointer::RemoteDesktopPointer(QDBusConnection bus, std::string token_file)
    : bus_(std::move(bus)), token_file_(std::move(token_file)), context_(std::make_unique<QObject>()) {}

RemoteDesktopPointer::~RemoteDesktopPointer() { Close(); }

bool RemoteDesktopPointer::Available() { return PortalVersion().has_value(); }

void RemoteDesktopPointer::SetClosedHandler(std::function<void(const QString&)> on_closed) {
  on_closed_ = std::move(on_closed);
}

bool RemoteDesktopPointer::Start(int timeout_ms) {
  if (state_ == State::Running) return true;
  // Where the desktop can keep the user's permission, it is asked to, and
  // the token of the last session it kept is handed back.
  const bool persist = !token_file_.empty() && PortalVersion().value_or(0) >= kPersistentVersion;
  const QString token = persist ? SavedToken() : QString();
  if (!token.isEmpty()) {
    if (StartSession(timeout_ms, true, token)) return true;
    // A token serves one start: one refused is forgotten, and the desktop
    // asked afresh, unless it was the user who said no.
    posix::RemoveStateFile(token_file_);
    if (user_refused_) return false;
  }
  return StartSession(timeout_ms, persist, QString());
}

bool RemoteDesktopPointer::StartSession(int timeout_ms, bool persist, const QString& token) {
  // A refused or ended session may be asked for again (the user changed
  // their mind): each start begins afresh.
  Close();
  state_ = State::Idle;
  error_.clear();
  user_refused_ = false;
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
  QVariantMap devices_options{{QStringLiteral("types"), kPointerDevice}};
  if (persist) {
    // Kept until the user revokes it, not only while the program runs.
    devices_options.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
    if (!token.isEmpty()) devices_options.insert(QStringLiteral("restore_token"), token);
  }
  PortalAnswer selected = CallPortal(bus_, interface, QStringLiteral("SelectDevices"), {session},
                                     devices_options, kCallTimeoutMs);
  PortalAnswer started;
  if (selected.Succeeded() && state_ == State::Idle)
    started = CallPortal(bus_, interface, QStringLiteral("Start"), {session, QString()}, {}, timeout_ms);
  const unsigned devices = started.results.value(QStringLiteral("devices")).toUInt();
  if (started.Succeeded() && state_ == State::Idle && (devices & kPointerDevice)) {
    state_ = State::Running;
    if (persist) KeepToken(started.results.value(QStringLiteral("restore_token")).toString());
    return true;
  }
  user_refused_ = selected.code == ResponseCode::Cancelled || started.code == ResponseCode::Cancelled;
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

std::optional<unsigned> RemoteDesktopPointer::PortalVersion() {
  if (!PortalPresent(bus_)) return std::nullopt;
  QDBusMessage get = QDBusMessage::createMethodCall(
      QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get.setArguments({QString::fromLatin1(kRemoteDesktop), QStringLiteral("version")});
  QDBusMessage reply = bus_.call(get, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  return reply.arguments().at(0).value<QDBusVariant>().variant().toUInt();
}

QString RemoteDesktopPointer::SavedToken() const {
  const std::optional<std::string> text = posix::ReadStateFile(token_file_, kMaxTokenSize);
  if (!text) return {};
  const QString token = QString::fromStdString(*text).trimmed();
  // Anything but one line of printable text is not a token of ours.
  for (QChar c : token)
    if (!c.isPrint() || c.isSpace()) return {};
  return token;
}

void RemoteDesktopPointer::KeepToken(const QString& token) {
  // The old token is used up either way; a desktop that gives no new one
  // asks again at the next start.
  if (token.isEmpty() || token.size() > static_cast<int>(kMaxTokenSize)) {
    posix::RemoveStateFile(token_file_);
    return;
  }
  // Not kept is asked again next time: nothing to tell the user now.
  posix::WriteStateFile(token_file_, token.toStdString() + "\n");
}

void RemoteDesktopPointer::Notify(MouseButton button, bool down) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
      QString::fromLatin1(kRemoteDesktop), QStringLiteral("NotifyPointerButton"));
  call.setArguments({QVariant::fromValue(QDBusObjectPath(session_)), QVariantMap{},
                     EvdevButton(button), down ? 1u : 0u});
  queue_.push_back({call, button, down});
  held_[Index(button)] = down;
  if (!in_flight_) SendNext();
}

void RemoteDesktopPointer::DropWaiting(MouseButton button) {
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [button](const Waiting& w) { return w.button == button; }),
               queue_.end());
  held_[Index(button)] = sent_down_[Index(button)];
}

void RemoteDesktopPointer::SendNext() {
  in_flight_ = nullptr;
  if (queue_.empty() || state_ != State::Running) return;
  const Waiting next = queue_.front();
  queue_.pop_front();
  sent_down_[Index(next.button)] = next.down;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(next.call, kCallTimeoutMs), context_.get());
  in_flight_ = watcher;
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context_.get(), [this, watcher] {
    watcher->deleteLater();
    if (in_flight_ == watcher) SendNext();
  });
}

void RemoteDesktopPointer::Flush() {
  // The event in flight is waited for here, not followed by SendNext: the
  // rest goes out one call after another, each answered before the next, so
  // none can land after the session's Close (the front end runs each call on
  // a thread of its own).
  QDBusPendingCallWatcher* waiting = in_flight_;
  in_flight_ = nullptr;
  if (waiting) waiting->waitForFinished();
  while (!queue_.empty()) {
    const Waiting next = queue_.front();
    queue_.pop_front();
    sent_down_[Index(next.button)] = next.down;
    bus_.call(next.call, QDBus::Block, kCallTimeoutMs);
  }
}

void RemoteDesktopPointer::SendButton(MouseButton button, bool down) {
  if (state_ != State::Running) return;
  if (!down) {
    // A stop: the clicks the desktop has not taken yet are not sent, and
    // a button that is up gets no second release.
    DropWaiting(button);
    if (!held_[Index(button)]) return;
  }
  Notify(button, down);
}

void RemoteDesktopPointer::SendClick(MouseButton button, bool repress) {
  if (state_ != State::Running) return;
  // Every tick's click is queued, however far the desktop lags behind: it
  // sends what waits back to back once it answers again.
  Notify(button, repress ? false : true);
  Notify(button, repress ? true : false);
}

void RemoteDesktopPointer::Ended(const QString& why) {
  if (state_ == State::Closed) return;
  const bool was_running = state_ == State::Running;
  state_ = State::Closed;
  error_ = why;
  // The compositor lets go of a closed session's buttons.
  queue_.clear();
  held_ = {};
  sent_down_ = {};
  if (was_running && on_closed_) on_closed_(why);
}

void RemoteDesktopPointer::Close() {
  if (session_.isEmpty()) return;
  if (state_ == State::Running) {
    // Clicks still waiting are not sent; a button down (or going down with
    // the event in flight) is released.
    for (MouseButton b : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
      DropWaiting(b);
      if (held_[Index(b)]) Notify(b, false);
    }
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
  sent_down_ = {};
  session_.clear();
}

}  // namespace pulsator::portal
