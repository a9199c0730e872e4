// The keyboard map as the server has it now: which key produces a symbol in
// the current layout group, what a key is named in any group, and where
// NumLock sits. Read again whenever the map changes.
// Our header first: Xlib's macros (None, Bool, ...) would clash with it.
#include "platform/linux/x11/x11_session.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>

namespace pulsator::x11 {
namespace {

// The group a key uses when the keyboard is in `group`: a key with fewer
// groups wraps, clamps or redirects as its map says.
int KeyGroup(XkbDescPtr map, unsigned keycode, int group) {
  int groups = XkbKeyNumGroups(map, keycode);
  if (groups <= 0) return -1;
  if (group >= 0 && group < groups) return group;
  unsigned char info = XkbKeyGroupInfo(map, keycode);
  switch (XkbOutOfRangeGroupAction(info)) {
    case XkbClampIntoRange: return groups - 1;
    case XkbRedirectIntoRange: {
      int target = XkbOutOfRangeGroupNumber(info);
      return target < groups ? target : 0;
    }
    default: return ((group % groups) + groups) % groups;
  }
}

KeySym SymbolAt(XkbDescPtr map, unsigned keycode, int group, int level) {
  int g = KeyGroup(map, keycode, group);
  if (g < 0 || level >= XkbKeyGroupWidth(map, keycode, g)) return NoSymbol;
  return XkbKeySymEntry(map, keycode, level, g);
}

bool InRange(XkbDescPtr map, unsigned keycode) {
  return map && keycode >= map->min_key_code && keycode <= map->max_key_code;
}

// The key that produces `symbol` in `group`: unshifted if any key does, else
// at any shift level (keypad digits are NumLock's level); 0 when none.
unsigned KeycodeForSymbol(XkbDescPtr map, KeySym symbol, int group) {
  if (!map) return 0;
  for (int wanted_level : {0, -1}) {
    for (unsigned kc = map->min_key_code; kc <= map->max_key_code; ++kc) {
      int g = KeyGroup(map, kc, group);
      if (g < 0) continue;
      int width = XkbKeyGroupWidth(map, kc, g);
      for (int level = 0; level < width; ++level) {
        if (wanted_level >= 0 && level != wanted_level) continue;
        if (XkbKeySymEntry(map, kc, level, g) == symbol) return kc;
      }
    }
  }
  return 0;
}

}  // namespace

void Session::RefreshKeyboard() {
  keyboard_changed_ = false;
  // Released with the NumLock mask they were made with.
  std::vector<Grab> old = std::move(grabs_);
  grabs_.clear();
  UngrabKeys(old);

  if (keymap_) XkbFreeKeyboard(keymap_, 0, True);
  keymap_ = xkb_event_base_ >= 0
                ? XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask,
                            XkbUseCoreKbd)
                : nullptr;
  num_lock_mask_ = 0;
  if (unsigned num_lock = keymap_ ? KeycodeForSymbol(keymap_, XK_Num_Lock, group_) : 0)
    num_lock_mask_ = keymap_->map->modmap[num_lock];
  if (!num_lock_mask_) num_lock_mask_ = Mod2Mask;
  super_mask_ = 0;
  if (unsigned super = keymap_ ? KeycodeForSymbol(keymap_, XK_Super_L, group_) : 0)
    super_mask_ = keymap_->map->modmap[super];
  if (!super_mask_) super_mask_ = Mod4Mask;

  // Every hot key again, on the key that produces its symbol now. A key
  // another client took meanwhile stays without a grab until the next change.
  for (const auto& [id, key] : hot_keys_) {
    std::vector<Grab> wanted = GrabsFor(id, key);
    if (!wanted.empty() && TryGrab(wanted)) grabs_.insert(grabs_.end(), wanted.begin(), wanted.end());
  }
}

std::vector<Session::Grab> Session::GrabsFor(int id, const HotKey& key) const {
  // A flag no modifier key gives: no combination to grab, rather than a
  // wider one without it.
  if (key.modifiers & ~kKnownModifiers) return {};
  KeyBinding binding = BindingForVirtualKey(key.virtual_key);
  unsigned mods = 0;
  if (key.modifiers & kModAlt) mods |= Mod1Mask;
  if (key.modifiers & kModControl) mods |= ControlMask;
  if (key.modifiers & kModShift) mods |= ShiftMask;
  if (key.modifiers & kModWin) mods |= super_mask_;
  std::vector<Grab> wanted;
  for (KeySymbol symbol : binding.symbols) {
    unsigned code = keymap_ ? KeycodeForSymbol(keymap_, symbol, group_)
                            : XKeysymToKeycode(display_, symbol);
    if (!code) continue;
    bool seen = std::any_of(wanted.begin(), wanted.end(),
                            [&](const Grab& g) { return g.keycode == code; });
    if (!seen) wanted.push_back({id, code, mods, binding.needs_num_lock});
  }
  return wanted;
}

VirtualKey Session::VirtualKeyForKeycode(unsigned keycode, KeySymbol produced) const {
  std::vector<KeySymbol> names;
  if (InRange(keymap_, keycode)) {
    // The current group first, then every group in order.
    names.push_back(SymbolAt(keymap_, keycode, group_, 0));
    for (int g = 0; g < XkbKeyNumGroups(keymap_, keycode); ++g)
      if (g != group_) names.push_back(SymbolAt(keymap_, keycode, g, 0));
  } else if (display_ && keycode <= 255) {
    names.push_back(XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), 0, 0));
  }
  return VirtualKeyForKeyEvent(names, produced);
}

}  // namespace pulsator::x11
