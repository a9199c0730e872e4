#include "platform/linux/portal/app_registration.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QVariantMap>

#include "platform/linux/portal/portal_call.h"

namespace pulsator::portal {
namespace {

constexpr const char* kRegistryInterface = "org.freedesktop.host.portal.Registry";

// The errors by which a bus or a portal says it has no such method.
bool NotOffered(const QDBusError& error) {
  switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
      return true;
    default:
      return false;
  }
}

}  // namespace

AppRegistrationResult RegisterAppId(QDBusConnection& bus, const QString& app_id) {
  if (!PortalPresent(bus)) return {AppRegistration::NotOffered, {}};
  QDBusMessage call =
      QDBusMessage::createMethodCall(kPortalService, kPortalPath, kRegistryInterface, "Register");
  call << app_id << QVariantMap{};
  QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() == QDBusMessage::ReplyMessage) return {AppRegistration::Registered, {}};
  QDBusError error(reply);
  if (NotOffered(error)) return {AppRegistration::NotOffered, error.message()};
  return {AppRegistration::Refused, error.name() + ": " + error.message()};
}

}  // namespace pulsator::portal
