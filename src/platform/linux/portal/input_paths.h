// Which way hot keys and clicks go on Linux, chosen at start-up, each on its
// own: through the desktop's portals on a Wayland session that offers them
// (they reach native Wayland windows), else through X11 (on Wayland: through
// XWayland, which reaches X11 windows only). Plain C++: the start-up asks the
// system, this decides. On sway (wlroots), which offers neither portal, its
// own protocols come between the two.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pulsator::portal {

// Wlroots: clicks through the wlroots virtual-pointer protocol, hot keys
// through sway's IPC socket.
enum class InputPath { X11, Portal, Wlroots };

// What the session and its desktop offer.
struct DesktopInput {
  bool wayland_session = false;
  bool remote_desktop = false;    // the RemoteDesktop portal (clicks)
  bool global_shortcuts = false;  // the GlobalShortcuts portal (hot keys)
  bool virtual_pointer = false;   // the wlroots virtual-pointer protocol (clicks)
  bool sway_ipc = false;          // sway's IPC socket answers ($SWAYSOCK; hot keys)
};

struct InputChoice {
  InputPath hot_keys = InputPath::X11;
  InputPath clicks = InputPath::X11;
  // The window runs on Wayland itself on any Wayland session the X11 path is
  // not forced on; X11 hot keys and clicks still go through XWayland.
  bool native_window = false;
};

// The command-line option and the environment variable that keep the X11
// path on any session.
inline constexpr const char* kForceX11Option = "--x11";
inline constexpr const char* kForceX11Variable = "PULSATOR_FORCE_X11";

// A Wayland session: a Wayland display to connect to, or a session that says
// it is one.
bool WaylandSession(const char* wayland_display, const char* session_type);
// True when the option is among the arguments, or the variable is set to
// anything but "" or "0".
bool X11Forced(const std::vector<std::string>& arguments, const char* variable_value);

// How start-up asks the desktop what it offers. Each is asked at most once,
// in this order, and only where its answer can change the choice.
struct DesktopProbes {
  // Tells the portals which program this is: before any other portal call.
  std::function<void()> register_app;
  // Starts the RemoteDesktop click session (a desktop may ask the user).
  std::function<bool()> remote_desktop;
  // The GlobalShortcuts portal is offered.
  std::function<bool()> global_shortcuts;
  // Connects the wlroots virtual pointer (where no portal gives clicks).
  std::function<bool()> virtual_pointer;
  // Connects to sway's IPC socket (where no portal gives hot keys).
  std::function<bool()> sway_ipc;
};

// Whether the program names itself to the portals by its app id on the
// desktop `current_desktop` ($XDG_CURRENT_DESKTOP, a colon-separated list):
// GNOME's global shortcuts refuse a caller without one. KDE Plasma binds
// the shortcuts of a caller without one from its session (no window), but
// for an app id it lists them unbound and opens its system settings.
bool WantsAppId(const std::string& current_desktop);

// What the desktop offers, asked through `probes`: nothing is asked on an X11
// session or where X11 is forced.
DesktopInput ProbeDesktop(bool wayland_session, bool force_x11, const DesktopProbes& probes);

InputChoice ChooseInput(const DesktopInput& desktop, bool force_x11);

// The toolkit's platform list for the window, chosen before the toolkit
// starts (it reads QT_QPA_PLATFORM): "wayland;xcb" on a Wayland session (XWayland
// where the Wayland plugin or the compositor is missing), "xcb" on X11 or
// where X11 is forced; empty where the user chose one already or there is no
// display to name.
std::string ToolkitPlatform(bool wayland_session, bool force_x11, const char* user_choice,
                            const char* x11_display);

// What the user must know about where hot keys and clicks work, said once at
// start-up; empty where both reach every window.
std::string InputNotice(const DesktopInput& desktop, const InputChoice& choice);

}  // namespace pulsator::portal
