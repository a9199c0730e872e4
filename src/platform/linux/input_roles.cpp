#include "platform/linux/input_roles.h"

#include <QDBusConnection>
#include <cstdlib>
#include <iostream>

#include "core/product.h"
#include "platform/linux/portal/app_registration.h"

namespace pulsator::linux_input {

InputRoles::InputRoles(qt::QtPlatform& platform, bool wayland_session, bool force_x11)
    : platform_(platform),
      x11_hot_keys_(platform.X11(), [&platform] { platform.ReadXEventsSoon(); }),
      x11_pointer_(platform.X11()) {
  Probe(wayland_session, force_x11);
  choice_ = portal::ChooseInput(desktop_, force_x11);
  Wire();
}

void InputRoles::Probe(bool wayland_session, bool force_x11) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  portal::DesktopProbes probes;
  probes.register_app = [&bus] {
    const char* current_desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (!portal::WantsAppId(current_desktop ? current_desktop : "")) return;
    const portal::AppRegistrationResult registered = portal::RegisterAppId(bus, portal::kAppId);
    if (registered.outcome == portal::AppRegistration::Refused)
      std::cerr << "pulsator: the desktop's portals did not take the program's id " << portal::kAppId << " ("
                << registered.error.toStdString() << "); a desktop that asks for one may refuse its hot keys\n";
  };
  // The click session is asked for now, where a desktop's dialog is
  // expected, never at a hot key; a refused one leaves another path.
  probes.remote_desktop = [this, &bus] {
    return portal_pointer_.emplace(bus).Available() && portal_pointer_->Start();
  };
  probes.global_shortcuts = [this, &bus] { return portal_hot_keys_.emplace(bus).Available(); };
  // sway's virtual pointer, once made, lives as long as the program.
  probes.virtual_pointer = [this] { return wlroots_pointer_.emplace().Connect(); };
  probes.sway_ipc = [this] { return sway_hot_keys_.emplace().Connect(std::getenv("SWAYSOCK")); };
  desktop_ = portal::ProbeDesktop(wayland_session, force_x11, probes);
}

void InputRoles::Wire() {
  using portal::InputPath;
  switch (choice_.hot_keys) {
    case InputPath::Portal: hot_keys_ = &*portal_hot_keys_; break;
    case InputPath::Wlroots: hot_keys_ = &*sway_hot_keys_; break;
    case InputPath::X11:
      hot_keys_ = &x11_hot_keys_;
      platform_.SetXEventReader([this] { x11_hot_keys_.ReadEvents(); });
      break;
  }
  switch (choice_.clicks) {
    case InputPath::Portal: pointer_ = &*portal_pointer_; break;
    case InputPath::Wlroots: pointer_ = &*wlroots_pointer_; break;
    case InputPath::X11: pointer_ = &x11_pointer_; break;
  }
  const bool portal_clicks = choice_.clicks == InputPath::Portal;
  if (portal_clicks) {
    portal_pointer_->SetClosedHandler([this](const QString& why) {
      platform_.ShowMessage("The desktop ended the click session: " + why.toStdString(), kAppTitle,
                            MessageIcon::Error);
    });
  } else if (portal_pointer_) {
    portal_pointer_->Close();
  }
  // The portal's session and sway keep a held button down, and sway our
  // bindings bound, after we go: every way out releases, closes and unbinds.
  const bool wlroots_roles = choice_.clicks == InputPath::Wlroots || choice_.hot_keys == InputPath::Wlroots;
  if (!portal_clicks && !wlroots_roles) return;
  platform_.SetLastStep([this, portal_clicks] {
    if (portal_clicks) portal_pointer_->Close();
    if (wlroots_pointer_) wlroots_pointer_->Finish();
    if (sway_hot_keys_) sway_hot_keys_->UnbindAll();
  });
}

}  // namespace pulsator::linux_input
