// Our header first: Xlib's macros (None, Bool, ...) would clash with it.
#include "platform/linux/x11/x11_session.h"

#include <X11/Xlib.h>

namespace pulsator::x11 {

unsigned Session::LockVariantMask() const { return LockMask | num_lock_mask_; }

HotKeyResult Session::GrabHotKey(int id, std::uint8_t modifiers, VirtualKey virtual_key) {
  if (!display_) return HotKeyResult::NotAvailable;
  HotKey key{modifiers, virtual_key};
  std::vector<Grab> wanted = GrabsFor(id, key);
  if (wanted.empty()) return HotKeyResult::NotAvailable;
  if (hot_keys_.count(id)) return HotKeyResult::Taken;  // an id holds one key
  // Another id of ours on the same combination: the server would let us grab
  // it twice, the window system would not.
  for (const auto& [other_id, other] : hot_keys_)
    if (other.virtual_key == virtual_key && other.modifiers == modifiers) return HotKeyResult::Taken;
  for (const Grab& w : wanted)
    for (const Grab& g : grabs_)
      if (g.keycode == w.keycode && g.modifiers == w.modifiers) return HotKeyResult::Taken;
  if (!TryGrab(wanted)) return HotKeyResult::Taken;
  hot_keys_[id] = key;
  grabs_.insert(grabs_.end(), wanted.begin(), wanted.end());
  return HotKeyResult::Registered;
}

bool Session::TryGrab(const std::vector<Grab>& grabs) {
  const unsigned all_variants[] = {0, LockMask, num_lock_mask_, LockMask | num_lock_mask_};
  const unsigned num_lock_variants[] = {num_lock_mask_, LockMask | num_lock_mask_};
  for (const Grab& w : grabs) {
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
  if (SyncForError() == 0) return true;
  UngrabKeys(grabs);
  return false;
}

void Session::UngrabKeys(const std::vector<Grab>& grabs) {
  if (!display_ || grabs.empty()) return;
  const unsigned variants[] = {0, LockMask, num_lock_mask_, LockMask | num_lock_mask_};
  for (const Grab& g : grabs)
    for (unsigned v : variants)
      XUngrabKey(display_, static_cast<int>(g.keycode), g.modifiers | v, root_);
  // Ungrabbing what another client holds fails harmlessly; swallow it here.
  SyncForError();
}

void Session::UngrabHotKey(int id) {
  hot_keys_.erase(id);
  std::vector<Grab> mine, rest;
  for (const Grab& g : grabs_) (g.id == id ? mine : rest).push_back(g);
  grabs_ = rest;
  UngrabKeys(mine);
}

std::optional<int> Session::Match(unsigned keycode, unsigned state) const {
  const unsigned relevant = ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask |
                            Mod5Mask;
  state &= relevant;
  bool num_lock_on = (state & num_lock_mask_) != 0;
  unsigned clean = state & ~LockVariantMask();
  for (const Grab& g : grabs_)
    if (g.keycode == keycode && g.modifiers == clean && (!g.needs_num_lock || num_lock_on))
      return g.id;
  return std::nullopt;
}

}  // namespace pulsator::x11
