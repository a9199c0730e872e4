#include "platform/linux/portal/portal_shortcuts.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QList>
#include <algorithm>
#include <optional>

#include "platform/linux/portal/portal_call.h"
#include "platform/linux/portal/shortcut_trigger.h"

namespace pulsator::portal {

// One entry of the portal's `a(sa{sv})` shortcut lists.
struct PortalShortcut {
  QString id;
  QVariantMap properties;
};

}  // namespace pulsator::portal

Q_DECLARE_METATYPE(pulsator::portal::PortalShortcut)

namespace pulsator::portal {

QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut) {
  out.beginStructure();
  out << shortcut.id << shortcut.properties;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut) {
  in.beginStructure();
  in >> shortcut.id >> shortcut.properties;
  in.endStructure();
  return in;
}

namespace {

constexpr const char* kGlobalShortcuts = "org.freedesktop.portal.GlobalShortcuts";
// The desktop files the bindings under the session token: it must stay the
// same from run to run, or each start would add a new entry to its settings.
// KDE 5.27 also shows it there as the shortcuts' owner (a program outside a
// sandbox has no app id to show): the program's name.
constexpr const char* kSessionToken = "Pulsator";
// A shortcut list: each shortcut's id and its properties.
constexpr const char* kShortcutListSignature = "a(sa{sv})";

// A shortcut is named by its asked trigger, not by the tool's id: the desktop
// keeps what it stored for a shortcut and takes no other trigger for it
// later, and keeps holding a stored trigger for the tool after it is no
// longer asked for. So each key gets one shortcut of its own, whichever
// channel asks for it, and a user's own choice in the desktop's settings
// stays with the key it replaced.
QString ShortcutId(const std::string& trigger) {
  return QStringLiteral("hot-key-%1").arg(QString::fromStdString(trigger));
}

void RegisterTypes() {
  static const bool done = [] {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    return true;
  }();
  (void)done;
}

// The listed shortcuts (none where the answer lists none); nothing where the
// list has another shape: reading that as ours would crash.
std::optional<QList<PortalShortcut>> ShortcutsIn(const QVariantMap& results) {
  const QString key = QStringLiteral("shortcuts");
  if (!results.contains(key)) return QList<PortalShortcut>();
  const QVariant value = results.value(key);
  if (!value.canConvert<QDBusArgument>()) return std::nullopt;
  const QDBusArgument list = value.value<QDBusArgument>();
  if (list.currentSignature() != QLatin1String(kShortcutListSignature)) return std::nullopt;
  return qdbus_cast<QList<PortalShortcut>>(list);
}

}  // namespace

PortalShortcuts::PortalShortcuts(QDBusConnection bus) : bus_(std::move(bus)) {
  RegisterTypes();
  activated_relay_ = std::make_unique<MessageRelay>([this](const QDBusMessage& m) { OnActivated(m); });
  ConnectPortalSignal(bus_, QString::fromLatin1(kPortalPath), QString::fromLatin1(kGlobalShortcuts),
                      QStringLiteral("Activated"), activated_relay_.get());
  deactivated_relay_ = std::make_unique<MessageRelay>([this](const QDBusMessage& m) { OnDeactivated(m); });
  ConnectPortalSignal(bus_, QString::fromLatin1(kPortalPath), QString::fromLatin1(kGlobalShortcuts),
                      QStringLiteral("Deactivated"), deactivated_relay_.get());
}

PortalShortcuts::~PortalShortcuts() {
  DisconnectPortalSignal(bus_, QString::fromLatin1(kPortalPath), QString::fromLatin1(kGlobalShortcuts),
                         QStringLiteral("Activated"), activated_relay_.get());
  DisconnectPortalSignal(bus_, QString::fromLatin1(kPortalPath), QString::fromLatin1(kGlobalShortcuts),
                         QStringLiteral("Deactivated"), deactivated_relay_.get());
  CloseSession();
}

bool PortalShortcuts::Available() {
  if (!PortalPresent(bus_)) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(
      QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get.setArguments({QString::fromLatin1(kGlobalShortcuts), QStringLiteral("version")});
  return bus_.call(get, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

void PortalShortcuts::SetPressHandler(std::function<void(int)> on_press) { on_press_ = std::move(on_press); }

HotKeyResult PortalShortcuts::Register(int id, std::uint8_t modifiers, VirtualKey key_code) {
  const std::optional<std::string> trigger = TriggerFor(modifiers, key_code);
  // A key the id gives up stops firing at once (its presses are no longer
  // ours); the desktop hears of it with the next set handed over, or when
  // the last key goes.
  Forget(id);
  if (!trigger) return HotKeyResult::NotAvailable;
  for (const auto& [other, wanted] : wanted_)
    if (wanted.trigger == *trigger) return HotKeyResult::Taken;
  wanted_[id] = Wanted{*trigger, {}};
  if (!Rebind()) {
    Forget(id);
    return HotKeyResult::NotAvailable;
  }
  if (wanted_[id].active.isEmpty()) {
    // An id holds a key only while it fires; the desktop's settings still
    // list the entry, where the user may give it a free trigger.
    Forget(id);
    return HotKeyResult::Taken;
  }
  return HotKeyResult::Registered;
}

void PortalShortcuts::Unregister(int id) { Forget(id); }

void PortalShortcuts::Forget(int id) {
  if (!wanted_.erase(id)) return;
  down_.erase(id);
  // Nothing opens or binds on the way out: the program lets go of both
  // keys as it ends.
  if (wanted_.empty()) CloseSession();
}

QString PortalShortcuts::ActiveTrigger(int id) const {
  auto it = wanted_.find(id);
  return it == wanted_.end() ? QString() : it->second.active;
}

std::string PortalShortcuts::ChangedTrigger(int id) const {
  auto it = wanted_.find(id);
  if (it == wanted_.end()) return {};
  const std::string active = it->second.active.toStdString();
  return NamesAnotherCombination(it->second.trigger, active) ? active : std::string();
}

void PortalShortcuts::CloseSession() {
  if (session_.isEmpty()) return;
  QDBusMessage close = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), session_,
                                                      QString::fromLatin1(kSessionInterface),
                                                      QStringLiteral("Close"));
  bus_.call(close, QDBus::Block, kCallTimeoutMs);
  session_.clear();
}

bool PortalShortcuts::OpenSession(const QList<PortalShortcut>& shortcuts) {
  CloseSession();
  const QString interface = QString::fromLatin1(kGlobalShortcuts);
  // The list goes to CreateSession: the desktops that bind there (KDE
  // Plasma up to 6.3) take it; the others ignore an option they do not know.
  PortalAnswer created = CallPortal(bus_, interface, QStringLiteral("CreateSession"), {},
                                    {{QStringLiteral("session_handle_token"), QString::fromLatin1(kSessionToken)},
                                     {QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts)}},
                                    kCallTimeoutMs);
  session_ = created.results.value(QStringLiteral("session_handle")).toString();
  if (!created.Succeeded() || session_.isEmpty()) {
    error_ = created.error.isEmpty() ? QStringLiteral("the desktop refused a hot-key session") : created.error;
    session_.clear();
    return false;
  }
  return true;
}

std::optional<QList<PortalShortcut>> PortalShortcuts::ListSession() {
  PortalAnswer listed = CallPortal(bus_, QString::fromLatin1(kGlobalShortcuts), QStringLiteral("ListShortcuts"),
                                   {QVariant::fromValue(QDBusObjectPath(session_))}, {}, kCallTimeoutMs);
  if (!listed.Succeeded()) {
    error_ = listed.error.isEmpty() ? QStringLiteral("the desktop did not list the hot keys") : listed.error;
    return std::nullopt;
  }
  std::optional<QList<PortalShortcut>> shortcuts = ShortcutsIn(listed.results);
  if (!shortcuts) error_ = QStringLiteral("the desktop listed the hot keys in a form this tool does not know");
  return shortcuts;
}

bool PortalShortcuts::Rebind() {
  down_.clear();
  QList<PortalShortcut> shortcuts;
  for (const auto& [id, wanted] : wanted_) {
    shortcuts.append({ShortcutId(wanted.trigger),
                      {{QStringLiteral("description"),
                        QStringLiteral("Start or stop auto-fire (%1)").arg(QString::fromStdString(wanted.trigger))},
                       {QStringLiteral("preferred_trigger"), QString::fromStdString(wanted.trigger)}}});
  }
  if (!OpenSession(shortcuts)) return false;
  std::optional<QList<PortalShortcut>> listed = ListSession();
  if (!listed) return false;
  QList<PortalShortcut> unbound;
  for (const PortalShortcut& shortcut : shortcuts) {
    const bool bound = std::any_of(listed->begin(), listed->end(),
                                   [&](const PortalShortcut& l) { return l.id == shortcut.id; });
    if (!bound) unbound.append(shortcut);
  }
  if (unbound.isEmpty()) {
    // Bound by CreateSession. Such a first session echoes the asked
    // triggers even where another program holds one; a second session,
    // opened on what is stored, lists what really fires (an empty trigger
    // for a taken one, the user's own where they changed it).
    if (!OpenSession(shortcuts)) return false;
    listed = ListSession();
    if (!listed) return false;
  } else {
    // Only what the desktop does not list yet is asked for, once: KDE up
    // to 6.3 answers BindShortcuts by opening its system settings over the
    // game. Some desktops answer with a failure code although they bound:
    // the shortcuts in the answer count, then a new listing. An answer of
    // another shape is a refusal, as it is for every other call.
    PortalAnswer bound = CallPortal(bus_, QString::fromLatin1(kGlobalShortcuts), QStringLiteral("BindShortcuts"),
                                    {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(unbound),
                                     QString()},
                                    {}, kUserAnswerTimeoutMs);
    if (bound.malformed) {
      error_ = bound.error;
      return false;
    }
    const std::optional<QList<PortalShortcut>> answered = ShortcutsIn(bound.results);
    if (!answered) {
      error_ = QStringLiteral("the desktop bound the hot keys in a form this tool does not know");
      return false;
    }
    if (answered->isEmpty()) {
      listed = ListSession();
      if (!listed) return false;
    } else {
      for (const PortalShortcut& shortcut : *answered) {
        listed->erase(std::remove_if(listed->begin(), listed->end(),
                                     [&](const PortalShortcut& l) { return l.id == shortcut.id; }),
                      listed->end());
        listed->append(shortcut);
      }
    }
  }
  for (auto& [id, wanted] : wanted_) wanted.active.clear();
  for (const PortalShortcut& shortcut : *listed) {
    int id = 0;
    if (IdOf(shortcut.id, &id))
      wanted_[id].active = shortcut.properties.value(QStringLiteral("trigger_description")).toString();
  }
  return true;
}

void PortalShortcuts::OnActivated(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (args.size() < 2 || session_.isEmpty()) return;
  if (args.at(0).value<QDBusObjectPath>().path() != session_) return;
  int id = 0;
  if (!IdOf(args.at(1).toString(), &id)) return;
  // A held key repeats Activated; only its first counts, until Deactivated.
  if (!down_.insert(id).second) return;
  if (on_press_) on_press_(id);
}

bool PortalShortcuts::IdOf(const QString& shortcut_id, int* id) const {
  for (const auto& [wanted_id, wanted] : wanted_)
    if (ShortcutId(wanted.trigger) == shortcut_id) {
      *id = wanted_id;
      return true;
    }
  return false;
}

void PortalShortcuts::OnDeactivated(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (args.size() < 2 || args.at(0).value<QDBusObjectPath>().path() != session_) return;
  int id = 0;
  if (IdOf(args.at(1).toString(), &id)) down_.erase(id);
}

}  // namespace pulsator::portal
