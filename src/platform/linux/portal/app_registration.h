// Tells the desktop's portals which application this is. A program outside
// a sandbox has no app id to the portals, and some of them refuse such a
// caller (GNOME's global shortcuts answer every bind with a failure). The
// host registry, where the portal front end offers it, takes the id of the
// desktop entry the package installs; it must come before any other portal
// call of the connection, which then keeps that id.
#pragma once

#include <QDBusConnection>
#include <QString>

namespace pulsator::portal {

// The id of the program's desktop entry (<id>.desktop), which the package
// installs; the portals and the compositor know the program by it.
inline constexpr const char* kAppId = "example.pulsator.Pulsator";

enum class AppRegistration {
  Registered,  // the portals now know the program by the id
  NotOffered,  // no portal, or one without the registry (older front ends)
  Refused,     // the registry said no (e.g. the connection had made portal calls already)
};

struct AppRegistrationResult {
  AppRegistration outcome = AppRegistration::NotOffered;
  QString error;  // the portal's words where it refused
};

AppRegistrationResult RegisterAppId(QDBusConnection& bus, const QString& app_id);

}  // namespace pulsator::portal
