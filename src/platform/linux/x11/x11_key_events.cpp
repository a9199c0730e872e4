// Reading the connection: raw key events (every key, whatever grab is
// active), the keyboard extension's state and map changes, and the presses
// of our passive grabs.
// Our header first: Xlib's macros (None, Bool, ...) would clash with it.
#include "platform/linux/x11/x11_session.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace pulsator::x11 {

std::optional<int> Session::NextHotKeyPress() {
  if (!display_) return std::nullopt;
  for (;;) {
    // A press is answered before the events behind it are read: its click
    // leaves first.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      std::optional<int> id;
      if (event.type == GenericEvent && event.xcookie.extension == xi_opcode_) {
        id = OnRawKey(&event.xcookie);
      } else if (event.type == xkb_event_base_) {
        OnXkbEvent(&event);
      } else if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        if (event.xmapping.request != MappingPointer) keyboard_changed_ = true;
      } else if (event.type == KeyPress || event.type == KeyRelease) {
        id = OnCoreKey(&event);
      }
      if (id) return id;
    }
    // One new grab for a burst of changes (a new layout sends several).
    if (!keyboard_changed_) return std::nullopt;
    RefreshKeyboard();
  }
}

std::vector<int> Session::ReadHotKeyPresses() {
  std::vector<int> ids;
  while (std::optional<int> id = NextHotKeyPress()) ids.push_back(*id);
  return ids;
}

std::optional<int> Session::OnRawKey(void* data) {
  auto* cookie = static_cast<XGenericEventCookie*>(data);
  if (!XGetEventData(display_, cookie)) return std::nullopt;
  const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
  unsigned code = static_cast<unsigned>(raw->detail);
  std::optional<int> id;
  if (cookie->evtype == XI_RawKeyRelease) {
    raw_keys_down_.erase(code);
  } else if (cookie->evtype == XI_RawKeyPress) {
    // A server repeat says so; a second press of a key that is down (a
    // client sending key-downs) is a repeat as well.
    bool first = raw_keys_down_.insert(code).second && !(raw->flags & XIKeyRepeat);
    if (first && keyboard_changed_) RefreshKeyboard();
    // The state is the one before this key, as a grab compares it.
    if (first) id = Match(code, modifier_state_);
  }
  XFreeEventData(display_, cookie);
  return id;
}

void Session::OnXkbEvent(void* data) {
  auto* xkb = static_cast<XkbEvent*>(data);
  switch (xkb->any.xkb_type) {
    case XkbStateNotify:
      modifier_state_ = xkb->state.mods;
      if (xkb->state.group != group_) {
        group_ = xkb->state.group;
        keyboard_changed_ = true;
      }
      break;
    case XkbMapNotify:
      XkbRefreshKeyboardMapping(&xkb->map);
      keyboard_changed_ = true;
      break;
    case XkbNewKeyboardNotify:
      keyboard_changed_ = true;
      break;
    default:
      break;
  }
}

std::optional<int> Session::OnCoreKey(void* data) {
  // Core key events come only through our passive grabs: the press that
  // activates one, then every key until that key is released. While our grab
  // is active the server keeps the raw events from us (the grabbing client),
  // so each key event arrives once, raw or core; only the press that
  // activates the grab comes both ways, and counts as its raw event.
  auto* event = static_cast<XEvent*>(data);
  unsigned code = event->xkey.keycode;
  if (event->type == KeyRelease) {
    // Without detectable auto-repeat a held key sends release+press pairs
    // with one time stamp: that is no new press.
    if (!detectable_repeat_ && XPending(display_) > 0) {
      XEvent next;
      XPeekEvent(display_, &next);
      if (next.type == KeyPress && next.xkey.keycode == code && next.xkey.time == event->xkey.time) {
        XNextEvent(display_, &next);
        return std::nullopt;
      }
    }
    keys_down_.erase(code);
    raw_keys_down_.erase(code);
    if (code == active_grab_key_) active_grab_key_ = 0;
    return std::nullopt;
  }
  if (raw_keys_) {
    if (active_grab_key_ == 0) {
      active_grab_key_ = code;
      raw_keys_down_.insert(code);
      return std::nullopt;
    }
    if (!raw_keys_down_.insert(code).second) return std::nullopt;  // auto-repeat
  } else if (!keys_down_.insert(code).second) {
    return std::nullopt;  // auto-repeat
  }
  return Match(code, event->xkey.state);
}

}  // namespace pulsator::x11
