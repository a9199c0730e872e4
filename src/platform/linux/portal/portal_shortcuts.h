// Global hot keys through the desktop's GlobalShortcuts portal, for native
// Wayland sessions where no program may grab keys itself.
//
// How KDE Plasma 5.27 behaves shapes this: it binds the shortcuts handed to
// CreateSession (its BindShortcuts only opens the system settings over the
// game), so every new key makes a new session with the whole set, under a
// constant session token (the desktop files the bindings under it), and
// BindShortcuts is asked only for what a listing shows unbound (KDE 6.4 and
// GNOME bind there). A conflict is silent: the desktop stores an empty
// trigger and still echoes the asked one, so the result is read back from
// the stored list. The user may give a shortcut another trigger in the
// desktop's settings; that one wins and is reported. A held key repeats
// Activated; Deactivated comes at its release.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/global_hot_keys.h"

namespace pulsator::portal {

class MessageRelay;
struct PortalShortcut;

class PortalShortcuts : public GlobalHotKeys {
 public:
  explicit PortalShortcuts(QDBusConnection bus);
  ~PortalShortcuts();
  PortalShortcuts(const PortalShortcuts&) = delete;
  PortalShortcuts& operator=(const PortalShortcuts&) = delete;

  // True when the desktop offers the GlobalShortcuts portal.
  bool Available();

  void SetPressHandler(std::function<void(int id)> on_press) override;
  // Registered, Taken (another program holds the trigger, or another id of
  // ours) or NotAvailable (no trigger for the key, or no portal answer).
  HotKeyResult Register(int id, std::uint8_t modifiers, VirtualKey key_code) override;
  void Unregister(int id) override;

  // The trigger that fires the id, as the desktop describes it (the user's
  // own where they changed it); empty when none.
  QString ActiveTrigger(int id) const;
  // The active trigger where it is another combination than the asked one.
  std::string ChangedTrigger(int id) const override;
  QString LastError() const { return error_; }

 private:
  struct Wanted {
    std::string trigger;
    QString active;  // the desktop's description of what fires it
  };
  // Hands the whole set to a new session and reads back what fires; false
  // when the portal did not answer.
  bool Rebind();
  bool OpenSession(const QList<PortalShortcut>& shortcuts);
  // The session's shortcuts as the desktop lists them; none when it did not
  // answer or answered in another shape.
  std::optional<QList<PortalShortcut>> ListSession();
  // Drops the id's key; the session closes with the last one.
  void Forget(int id);
  void CloseSession();
  // The id of one of the wanted shortcuts; false for any other.
  bool IdOf(const QString& shortcut_id, int* id) const;
  void OnActivated(const QDBusMessage& message);
  void OnDeactivated(const QDBusMessage& message);

  QDBusConnection bus_;
  std::map<int, Wanted> wanted_;
  QString session_;
  QString error_;
  std::function<void(int)> on_press_;
  std::set<int> down_;  // ids whose key is held (Activated, not yet Deactivated)
  std::unique_ptr<MessageRelay> activated_relay_;
  std::unique_ptr<MessageRelay> deactivated_relay_;
};

}  // namespace pulsator::portal
