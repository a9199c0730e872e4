#include "platform/linux/start_notice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "platform/linux/portal/app_registration.h"
#include "platform/linux/posix/state_file.h"

namespace pulsator::linux_input {

std::string NoticeSituation(std::string_view desktop, std::string_view notice) {
  std::string situation(desktop.empty() ? "unknown desktop" : desktop);
  situation += ": ";
  // One line per situation: the notice's own line ends become spaces.
  for (char c : notice) situation += (c == '\n' || c == '\r') ? ' ' : c;
  return situation;
}

bool NoticeShown(std::string_view shown, std::string_view situation) {
  while (!shown.empty()) {
    const std::size_t end = shown.find('\n');
    if (shown.substr(0, end) == situation) return true;
    if (end == std::string_view::npos) break;
    shown.remove_prefix(end + 1);
  }
  return false;
}

std::string WithNoticeShown(std::string shown, std::string_view situation) {
  if (NoticeShown(shown, situation)) return shown;
  if (!shown.empty() && shown.back() != '\n') shown += '\n';
  shown += situation;
  shown += '\n';
  return shown;
}

std::string NoticeNotesFile() {
  const std::string folder = posix::StateFolder();
  return folder.empty() ? std::string() : folder + "/notices-shown";
}

void NotifyDesktop(const std::string& app_title, const std::string& notice, std::function<void()> delivered) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                    "org.freedesktop.Notifications", "Notify");
  const QString title = QString::fromStdString(app_title);
  // The desktop entry's id names the program to the service (its icon, its
  // settings for notifications).
  const QString app_id = QString::fromLatin1(portal::kAppId);
  QVariantMap hints{{"desktop-entry", app_id}};
  call << title << 0u << app_id << title << QString::fromStdString(notice)
       << QStringList() << hints << -1;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [delivered = std::move(delivered)](QDBusPendingCallWatcher* finished) {
                     if (!finished->isError()) delivered();
                     finished->deleteLater();
                   });
}

}  // namespace pulsator::linux_input
