// The Linux input roles, hot keys and clicks, chosen and wired at start-up in
// one place: the desktop is asked what it offers (portal::ProbeDesktop), the
// rules choose a path per role (portal::ChooseInput), and this makes the
// chosen implementations and ties their ends to every way out. A new desktop
// adds its probe and its implementation here and its rule to the choice.
#pragma once

#include <optional>
#include <string>

#include "platform/global_hot_keys.h"
#include "platform/linux/portal/input_paths.h"
#include "platform/linux/portal/portal_shortcuts.h"
#include "platform/linux/portal/remote_desktop_pointer.h"
#include "platform/linux/qt/qt_platform.h"
#include "platform/linux/wlroots/sway_hot_keys.h"
#include "platform/linux/wlroots/virtual_pointer.h"
#include "platform/linux/x11/x11_global_hot_keys.h"
#include "platform/linux/x11/xtest_pointer_input.h"
#include "platform/pointer_input.h"

namespace pulsator::linux_input {

class InputRoles {
 public:
  // Asks the desktop (a Wayland desktop may show its permission dialog here)
  // and wires the chosen roles to `platform`'s loop and last step.
  InputRoles(qt::QtPlatform& platform, bool wayland_session, bool force_x11);
  InputRoles(const InputRoles&) = delete;
  InputRoles& operator=(const InputRoles&) = delete;

  GlobalHotKeys& HotKeys() { return *hot_keys_; }
  PointerInput& Pointer() { return *pointer_; }
  // What the user must know about where hot keys and clicks reach; empty
  // where both reach every window.
  std::string Notice() const { return portal::InputNotice(desktop_, choice_); }

 private:
  void Probe(bool wayland_session, bool force_x11);
  void Wire();

  qt::QtPlatform& platform_;
  x11::X11GlobalHotKeys x11_hot_keys_;
  x11::XTestPointerInput x11_pointer_;
  std::optional<portal::RemoteDesktopPointer> portal_pointer_;
  std::optional<portal::PortalShortcuts> portal_hot_keys_;
  std::optional<wlroots::VirtualPointer> wlroots_pointer_;
  std::optional<wlroots::SwayHotKeys> sway_hot_keys_;
  portal::DesktopInput desktop_;
  portal::InputChoice choice_;
  GlobalHotKeys* hot_keys_ = nullptr;
  PointerInput* pointer_ = nullptr;
};

}  // namespace pulsator::linux_input
