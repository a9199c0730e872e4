// What the window needs from the window manager beyond the toolkit: an
// activation that carries a user action's time stamp, and the end of a
// launcher's startup notification.
// Our header first: Xlib's macros (None, Bool, ...) would clash with it.
#include "platform/linux/x11/x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

#include "platform/linux/x11/x11_xsettings.h"

namespace pulsator::x11 {
namespace {

Bool IsPropertyNotifyOf(Display*, XEvent* event, XPointer window) {
  return event->type == PropertyNotify &&
         event->xproperty.window == *reinterpret_cast<Window*>(window);
}

// A value of a startup-notification message, quoted where it must be.
std::string QuotedValue(const std::string& value) {
  if (value.find_first_of(" \"\\") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

unsigned long Session::HelperWindow() {
  if (helper_window_ || !display_) return helper_window_;
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  helper_window_ = XCreateWindow(display_, root_, -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                                 CopyFromParent, CWEventMask, &attributes);
  return helper_window_;
}

unsigned long Session::ServerTime() {
  if (!display_) return CurrentTime;
  Window window = HelperWindow();
  Atom stamp = XInternAtom(display_, "_PULSATOR_TIME_STAMP", False);
  // Appending nothing changes nothing, but the server reports it with its time.
  XChangeProperty(display_, window, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  XIfEvent(display_, &event, IsPropertyNotifyOf, reinterpret_cast<XPointer>(&window));
  return event.xproperty.time;
}

bool Session::WindowManagerActivates() {
  if (!display_) return false;
  Atom supported = XInternAtom(display_, "_NET_SUPPORTED", False);
  Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display_, root_, supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success && data) {
    if (format == 32) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      found = std::find(atoms, atoms + count, active) != atoms + count;
    }
    XFree(data);
  }
  return found;
}

void Session::RequestActivation(unsigned long window, unsigned long time) {
  if (!display_) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // from an application, with a user action's time
  event.xclient.data.l[1] = static_cast<long>(time);
  event.xclient.data.l[2] = 0;
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display_);
}

void Session::EndStartupNotification(const std::string& startup_id) {
  if (!display_ || startup_id.empty()) return;
  std::string message = "remove: ID=" + QuotedValue(startup_id);
  message.push_back('\0');
  // The message goes in pieces of 20 bytes, the first marked as the beginning.
  Atom begin = XInternAtom(display_, "_NET_STARTUP_INFO_BEGIN", False);
  Atom more = XInternAtom(display_, "_NET_STARTUP_INFO", False);
  for (size_t at = 0; at < message.size(); at += 20) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = HelperWindow();
    event.xclient.message_type = at == 0 ? begin : more;
    event.xclient.format = 8;
    std::memcpy(event.xclient.data.b, message.data() + at, std::min<size_t>(20, message.size() - at));
    XSendEvent(display_, root_, False, PropertyChangeMask, &event);
  }
  XFlush(display_);
}

std::optional<std::string> Session::XSetting(const std::string& name) {
  if (!display_) return std::nullopt;
  std::string selection_name = "_XSETTINGS_S" + std::to_string(DefaultScreen(display_));
  Window owner = XGetSelectionOwner(display_, XInternAtom(display_, selection_name.c_str(), False));
  if (owner == None) return std::nullopt;
  Atom property = XInternAtom(display_, "_XSETTINGS_SETTINGS", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<unsigned char> bytes;
  if (XGetWindowProperty(display_, owner, property, 0, 1 << 16, False, property, &type, &format,
                         &count, &after, &data) == Success && data) {
    if (format == 8) bytes.assign(data, data + count);
    XFree(data);
  }
  SyncForError();  // the manager may have gone meanwhile (BadWindow)
  return XSettingsString(bytes, name);
}

}  // namespace pulsator::x11
