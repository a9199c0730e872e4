// Our header first: Xlib's macros (None, Bool, ...) would clash with it.
#include "platform/x11/x11_session.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace pulsator::x11 {
namespace {

unsigned XModifiers(std::uint8_t flags) {
  unsigned mask = 0;
  if (flags & kModAlt) mask |= Mod1Mask;
  if (flags & kModControl) mask |= ControlMask;
  if (flags & kModShift) mask |= ShiftMask;
  return mask;
}

}  // namespace

unsigned Session::LockVariantMask() const { return LockMask | num_lock_mask_; }

HotKeyResult Session::GrabHotKey(int id, std::uint8_t modifiers, std::uint32_t virtual_key) {
  if (!display_) return HotKeyResult::NotAvailable;
  KeyBinding binding = BindingForVirtualKey(virtual_key);
  unsigned mods = XModifiers(modifiers);
  std::vector<Grab> wanted;
  for (KeySymbol symbol : binding.symbols) {
    KeyCode code = XKeysymToKeycode(display_, symbol);
    if (!code) continue;
    bool seen = std::any_of(wanted.begin(), wanted.end(),
                            [&](const Grab& g) { return g.keycode == code; });
    if (!seen) wanted.push_back({id, code, mods, binding.needs_num_lock});
  }
  if (wanted.empty()) return HotKeyResult::NotAvailable;
  for (const Grab& g : grabs_)
    if (g.id == id) return HotKeyResult::Taken;  // an id holds one key
  // Another id of ours on the same combination: the server would let us grab
  // it twice, the window system would not.
  for (const Grab& w : wanted)
    for (const Grab& g : grabs_)
      if (g.keycode == w.keycode && g.modifiers == w.modifiers) return HotKeyResult::Taken;

  const unsigned all_variants[] = {0, LockMask, num_lock_mask_, LockMask | num_lock_mask_};
  const unsigned num_lock_variants[] = {num_lock_mask_, LockMask | num_lock_mask_};
  for (const Grab& w : wanted) {
    if (w.needs_num_lock) {
      for (unsigned v : num_lock_variants)
        XGrabKey(display_, static_cast<int>(w.keycode), w.modifiers | v, root_, False,
                 GrabModeAsync, GrabModeAsync);
    } else {
      for (unsigned v : all_variants)
        XGrabKey(display_, static_cast<int>(w.keycode), w.modifiers | v, root_, False,
                 GrabModeAsync, GrabModeAsync);
    }
  }
  // BadAccess: another client holds one of the combinations.
  if (SyncForError() != 0) {
    UngrabKeys(wanted);
    return HotKeyResult::Taken;
  }
  grabs_.insert(grabs_.end(), wanted.begin(), wanted.end());
  return HotKeyResult::Registered;
}

void Session::UngrabKeys(const std::vector<Grab>& grabs) {
  if (!display_) return;
  const unsigned variants[] = {0, LockMask, num_lock_mask_, LockMask | num_lock_mask_};
  for (const Grab& g : grabs)
    for (unsigned v : variants)
      XUngrabKey(display_, static_cast<int>(g.keycode), g.modifiers | v, root_);
  // Ungrabbing what another client holds fails harmlessly; swallow it here.
  SyncForError();
}

void Session::UngrabHotKey(int id) {
  std::vector<Grab> mine, rest;
  for (const Grab& g : grabs_) (g.id == id ? mine : rest).push_back(g);
  grabs_ = rest;
  UngrabKeys(mine);
}

std::vector<int> Session::ReadHotKeyPresses() {
  std::vector<int> ids;
  if (!display_) return ids;
  const unsigned relevant = ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask |
                            Mod5Mask;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      continue;
    }
    if (event.type == KeyRelease) {
      unsigned code = event.xkey.keycode;
      // Without detectable auto-repeat a held key sends release+press pairs
      // with one time stamp: that is no new press.
      if (!detectable_repeat_ && XPending(display_) > 0) {
        XEvent next;
        XPeekEvent(display_, &next);
        if (next.type == KeyPress && next.xkey.keycode == code && next.xkey.time == event.xkey.time) {
          XNextEvent(display_, &next);
          continue;
        }
      }
      keys_down_.erase(code);
      continue;
    }
    if (event.type != KeyPress) continue;
    unsigned code = event.xkey.keycode;
    if (!keys_down_.insert(code).second) continue;  // auto-repeat
    unsigned state = event.xkey.state & relevant;
    bool num_lock_on = (state & num_lock_mask_) != 0;
    unsigned clean = state & ~LockVariantMask();
    for (const Grab& g : grabs_) {
      if (g.keycode == code && g.modifiers == clean && (!g.needs_num_lock || num_lock_on)) {
        ids.push_back(g.id);
        break;
      }
    }
  }
  return ids;
}

}  // namespace pulsator::x11
