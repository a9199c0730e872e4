#include "platform/linux/portal/input_paths.h"

#include <algorithm>
#include <cstring>

namespace pulsator::portal {

bool WaylandSession(const char* wayland_display, const char* session_type) {
  if (wayland_display && *wayland_display) return true;
  return session_type && std::strcmp(session_type, "wayland") == 0;
}

bool X11Forced(const std::vector<std::string>& arguments, const char* variable_value) {
  if (std::find(arguments.begin(), arguments.end(), kForceX11Option) != arguments.end()) return true;
  return variable_value && *variable_value && std::strcmp(variable_value, "0") != 0;
}

bool WantsAppId(const std::string& current_desktop) {
  std::size_t start = 0;
  while (start <= current_desktop.size()) {
    const std::size_t end = std::min(current_desktop.find(':', start), current_desktop.size());
    if (current_desktop.compare(start, end - start, "GNOME") == 0) return true;
    start = end + 1;
  }
  return false;
}

DesktopInput ProbeDesktop(bool wayland_session, bool force_x11, const DesktopProbes& probes) {
  DesktopInput desktop;
  desktop.wayland_session = wayland_session;
  if (!wayland_session || force_x11) return desktop;
  probes.register_app();
  desktop.remote_desktop = probes.remote_desktop();
  desktop.global_shortcuts = probes.global_shortcuts();
  if (!desktop.remote_desktop) desktop.virtual_pointer = probes.virtual_pointer();
  if (!desktop.global_shortcuts) desktop.sway_ipc = probes.sway_ipc();
  return desktop;
}

InputChoice ChooseInput(const DesktopInput& desktop, bool force_x11) {
  InputChoice choice;
  if (!desktop.wayland_session || force_x11) return choice;
  if (desktop.global_shortcuts) choice.hot_keys = InputPath::Portal;
  else if (desktop.sway_ipc) choice.hot_keys = InputPath::Wlroots;
  if (desktop.remote_desktop) choice.clicks = InputPath::Portal;
  else if (desktop.virtual_pointer) choice.clicks = InputPath::Wlroots;
  choice.native_window = true;
  return choice;
}

std::string ToolkitPlatform(bool wayland_session, bool force_x11, const char* user_choice,
                            const char* x11_display) {
  if (user_choice && *user_choice) return {};
  if (wayland_session && !force_x11) return "wayland;xcb";
  if (x11_display && *x11_display) return "xcb";
  return {};
}

std::string InputNotice(const DesktopInput& desktop, const InputChoice& choice) {
  if (!desktop.wayland_session) return {};
  std::string notice;
  if (choice.hot_keys == InputPath::X11)
    notice += "Hot keys reach this tool only while an X11 (XWayland) window has the focus.";
  if (choice.clicks == InputPath::X11) {
    if (!notice.empty()) notice += "\n";
    notice += "Clicks reach X11 (XWayland) windows only, not native Wayland windows.";
  }
  return notice;
}

}  // namespace pulsator::portal
