#include "platform/linux/x11/x11_keymap.h"

#include <X11/Xlib.h>
#define XK_3270
#include <X11/keysym.h>

#include <array>

namespace pulsator::x11 {
namespace {

struct Entry {
  std::uint32_t vk;
  std::array<KeySymbol, 2> symbols;  // 0 = unused
  bool needs_num_lock;
};

// Only keys a keyboard can produce under X; mouse buttons and the Windows
// OEM/ICO keys of Nokia and Olivetti terminals have no symbol.
constexpr Entry kEntries[] = {
    {0x03, {XK_Cancel, 0}, false},
    {0x08, {XK_BackSpace, 0}, false},
    {0x09, {XK_Tab, XK_ISO_Left_Tab}, false},
    {0x0C, {XK_Clear, XK_KP_Begin}, false},
    {0x0D, {XK_Return, XK_KP_Enter}, false},
    {0x10, {XK_Shift_L, XK_Shift_R}, false},
    {0x11, {XK_Control_L, XK_Control_R}, false},
    {0x12, {XK_Alt_L, XK_Alt_R}, false},
    {0x13, {XK_Pause, 0}, false},
    {0x14, {XK_Caps_Lock, 0}, false},
    {0x1B, {XK_Escape, 0}, false},
    {0x20, {XK_space, 0}, false},
    {0x21, {XK_Prior, 0}, false},
    {0x22, {XK_Next, 0}, false},
    {0x23, {XK_End, 0}, false},
    {0x24, {XK_Home, 0}, false},
    {0x25, {XK_Left, 0}, false},
    {0x26, {XK_Up, 0}, false},
    {0x27, {XK_Right, 0}, false},
    {0x28, {XK_Down, 0}, false},
    {0x29, {XK_Select, 0}, false},
    {0x2B, {XK_Execute, 0}, false},
    {0x2C, {XK_Print, 0}, false},
    {0x2D, {XK_Insert, 0}, false},
    {0x2E, {XK_Delete, 0}, false},
    {0x2F, {XK_Help, 0}, false},
    {0x5B, {XK_Super_L, 0}, false},
    {0x5C, {XK_Super_R, 0}, false},
    {0x5D, {XK_Menu, 0}, false},
    {0x6A, {XK_KP_Multiply, 0}, false},
    {0x6B, {XK_KP_Add, 0}, false},
    {0x6C, {XK_KP_Separator, 0}, false},
    {0x6D, {XK_KP_Subtract, 0}, false},
    {0x6E, {XK_KP_Decimal, 0}, true},
    {0x6F, {XK_KP_Divide, 0}, false},
    {0x90, {XK_Num_Lock, 0}, false},
    {0x91, {XK_Scroll_Lock, 0}, false},
    {0xBA, {XK_semicolon, 0}, false},
    {0xBB, {XK_equal, 0}, false},
    {0xBC, {XK_comma, 0}, false},
    {0xBD, {XK_minus, 0}, false},
    {0xBE, {XK_period, 0}, false},
    {0xBF, {XK_slash, 0}, false},
    {0xC0, {XK_grave, 0}, false},
    {0xDB, {XK_bracketleft, 0}, false},
    {0xDC, {XK_backslash, 0}, false},
    {0xDD, {XK_bracketright, 0}, false},
    {0xDE, {XK_apostrophe, 0}, false},
    {0xE2, {XK_less, 0}, false},
    {0xF6, {XK_3270_Attn, 0}, false},
    {0xF7, {XK_3270_CursorSelect, 0}, false},
    {0xF8, {XK_3270_ExSelect, 0}, false},
    {0xF9, {XK_3270_EraseEOF, 0}, false},
    {0xFA, {XK_3270_Play, 0}, false},
    {0xFD, {XK_3270_PA1, 0}, false},
};

}  // namespace

KeyBinding BindingForVirtualKey(VirtualKey key) {
  const std::uint32_t vk = CodeOf(key);
  if (vk >= '0' && vk <= '9') return {{XK_0 + (vk - '0')}, false};
  if (vk >= 'A' && vk <= 'Z') return {{XK_a + (vk - 'A')}, false};
  if (vk >= 0x60 && vk <= 0x69) return {{XK_KP_0 + (vk - 0x60)}, true};
  if (vk >= 0x70 && vk <= 0x87) return {{XK_F1 + (vk - 0x70)}, false};
  for (const Entry& e : kEntries) {
    if (e.vk != vk) continue;
    KeyBinding binding;
    for (KeySymbol s : e.symbols)
      if (s) binding.symbols.push_back(s);
    binding.needs_num_lock = e.needs_num_lock;
    return binding;
  }
  return {};
}

namespace {

std::uint32_t CodeForSymbol(KeySymbol s) {
  if (s >= XK_0 && s <= XK_9) return static_cast<std::uint32_t>('0' + (s - XK_0));
  if (s >= XK_a && s <= XK_z) return static_cast<std::uint32_t>('A' + (s - XK_a));
  if (s >= XK_A && s <= XK_Z) return static_cast<std::uint32_t>('A' + (s - XK_A));
  if (s >= XK_KP_0 && s <= XK_KP_9) return static_cast<std::uint32_t>(0x60 + (s - XK_KP_0));
  if (s >= XK_F1 && s <= XK_F24) return static_cast<std::uint32_t>(0x70 + (s - XK_F1));
  // Keypad keys with NumLock off act as the cursor block, as on Windows.
  switch (s) {
    case XK_KP_Home: return 0x24;
    case XK_KP_End: return 0x23;
    case XK_KP_Prior: return 0x21;
    case XK_KP_Next: return 0x22;
    case XK_KP_Left: return 0x25;
    case XK_KP_Up: return 0x26;
    case XK_KP_Right: return 0x27;
    case XK_KP_Down: return 0x28;
    case XK_KP_Insert: return 0x2D;
    case XK_KP_Delete: return 0x2E;
    case XK_Meta_L: case XK_Meta_R: return 0x12;
    default: break;
  }
  for (const Entry& e : kEntries)
    for (KeySymbol t : e.symbols)
      if (t && t == s) return e.vk;
  return 0;
}

}  // namespace

VirtualKey VirtualKeyForSymbol(KeySymbol s) {
  // Every code of the table fits a byte.
  return static_cast<VirtualKey>(CodeForSymbol(s));
}

VirtualKey VirtualKeyForKeyEvent(KeySymbol unshifted, KeySymbol produced) {
  return VirtualKeyForKeyEvent(std::vector<KeySymbol>{unshifted}, produced);
}

VirtualKey VirtualKeyForKeyEvent(const std::vector<KeySymbol>& unshifted, KeySymbol produced) {
  bool keypad = produced >= XK_KP_Space && produced <= XK_KP_Equal;
  if (keypad) {
    if (VirtualKey key = VirtualKeyForSymbol(produced); key != VirtualKey::NoKey) return key;
  }
  for (KeySymbol symbol : unshifted)
    if (VirtualKey key = VirtualKeyForSymbol(symbol); key != VirtualKey::NoKey) return key;
  return VirtualKeyForSymbol(produced);
}

std::optional<std::string> XkbNameOf(VirtualKey virtual_key) {
  const KeyBinding binding = BindingForVirtualKey(virtual_key);
  if (binding.symbols.empty()) return std::nullopt;
  const char* name = XKeysymToString(binding.symbols.front());
  if (!name) return std::nullopt;
  return std::string(name);
}

}  // namespace pulsator::x11
