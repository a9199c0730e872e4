// The virtual-key <-> X key symbol mapping, checked against the key table.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hotkeys/key_table.h"
#include "platform/linux/x11/x11_keymap.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace pulsator::x11 {
namespace {

// Rows with no key under X: mouse buttons, the old Print key, the Nokia and
// Olivetti OEM keys, the hot-key message and the three modifier flags.
const std::set<std::string> kUnmapped = {
    "MBUTTON",   "PRINT",      "OEM_8",     "ICO_F17",    "ICO_F18",    "ICO_HELP",
    "ICO_00",    "ICO_CLEAR",  "OEM_RESET", "OEM_JUMP",   "OEM_PA1",    "OEM_PA2",
    "OEM_PA3",   "OEM_WSCTRL", "OEM_CUSEL", "OEM_ATTN",   "OEM_FINNISH", "OEM_COPY",
    "OEM_AUTO",  "OEM_ENLW",   "OEM_BACKTAB", "ZOOM",     "NONAME",     "OEM_CLEAR",
    "WM_HOTKEY", "ALT"};

TEST(X11Keymap, EveryRowMapsToRealSymbolsThatMapBack) {
  for (size_t i = 0; i < KeyTable().size(); ++i) {
    const KeyRow& row = KeyTable()[i];
    SCOPED_TRACE(std::string(row.name) + " at row " + std::to_string(i));
    // A code beyond a byte (the hot-key message's) is no key, so it has no binding.
    std::optional<VirtualKey> key = VirtualKeyOfCode(row.code);
    KeyBinding binding = key ? BindingForVirtualKey(*key) : KeyBinding{};
    // Rows 150 and 151 repeat the names CONTROL and SHIFT with flag values.
    bool unmapped = kUnmapped.count(row.name) || i >= 149;
    EXPECT_EQ(binding.symbols.empty(), unmapped);
    for (KeySymbol symbol : binding.symbols) {
      EXPECT_NE(XKeysymToString(symbol), nullptr) << std::hex << symbol;
      EXPECT_EQ(CodeOf(VirtualKeyForSymbol(symbol)), static_cast<std::uint32_t>(row.code));
    }
  }
}

TEST(X11Keymap, KnownKeys) {
  struct Case {
    std::uint32_t vk;
    KeySymbol first;
    bool num_lock;
  };
  const Case cases[] = {
      {0x77, XK_F8, false},          {0x13, XK_Pause, false},     {0x23, XK_End, false},
      {'A', XK_a, false},            {'0', XK_0, false},          {0x65, XK_KP_5, true},
      {0x6E, XK_KP_Decimal, true},   {0x6B, XK_KP_Add, false},    {0x0D, XK_Return, false},
      {0xBB, XK_equal, false},       {0x5B, XK_Super_L, false},   {0x5D, XK_Menu, false},
      {0x91, XK_Scroll_Lock, false}, {0x2C, XK_Print, false},     {0xE2, XK_less, false},
      {0x87, XK_F24, false},         {0x12, XK_Alt_L, false},     {0x10, XK_Shift_L, false},
  };
  for (const Case& c : cases) {
    KeyBinding binding = BindingForVirtualKey(static_cast<VirtualKey>(c.vk));
    ASSERT_FALSE(binding.symbols.empty()) << c.vk;
    EXPECT_EQ(binding.symbols.front(), c.first) << c.vk;
    EXPECT_EQ(binding.needs_num_lock, c.num_lock) << c.vk;
  }
  // Both Enter keys are RETURN, both Shift keys SHIFT.
  EXPECT_EQ(BindingForVirtualKey(VirtualKey{0x0D}).symbols.size(), 2u);
  EXPECT_EQ(BindingForVirtualKey(VirtualKey{0x10}).symbols.back(), static_cast<KeySymbol>(XK_Shift_R));
}

TEST(X11Keymap, KeyEventsCarryTheWindowsCodes) {
  struct Case {
    KeySymbol unshifted, produced;
    std::uint32_t vk;
  };
  const Case cases[] = {
      {XK_1, XK_exclam, '1'},           // Shift+1 is still the key "1"
      {XK_a, XK_A, 'A'},                 // letters in either case
      {XK_equal, XK_plus, 0xBB},         // OEM_PLUS with or without Shift
      {XK_KP_End, XK_KP_1, 0x61},        // keypad with NumLock on: NUMPAD1
      {XK_KP_End, XK_KP_End, 0x23},      // and with it off: END
      {XK_KP_Insert, XK_KP_0, 0x60},
      {XK_F8, XK_F8, 0x77},
      {XK_Control_R, XK_Control_R, 0x11},
      {XK_Alt_L, XK_Meta_L, 0x12},
      {XK_Super_R, XK_Super_R, 0x5C},    // right Windows key: in no table row
      {XK_ssharp, XK_ssharp, 0},         // no virtual key
  };
  for (const Case& c : cases)
    EXPECT_EQ(CodeOf(VirtualKeyForKeyEvent(c.unshifted, c.produced)), c.vk) << std::hex << c.unshifted;
}

TEST(X11Keymap, AKeyOfSeveralLayoutGroupsReadsAsTheFirstGroupThatNamesATableKey) {
  struct Case {
    const char* what;
    std::vector<KeySymbol> unshifted;  // per group, the current one first
    KeySymbol produced;
    std::uint32_t vk;
  };
  const Case cases[] = {
      {"Russian current, US second", {XK_Cyrillic_ef, XK_a}, XK_Cyrillic_ef, 'A'},
      {"US current, Russian second", {XK_a, XK_Cyrillic_ef}, XK_a, 'A'},
      {"German current: the key that types y", {XK_y, XK_z}, XK_y, 'Y'},
      {"the current group wins over the first", {XK_z, XK_y}, XK_z, 'Z'},
      {"keypad with NumLock on", {XK_KP_End, XK_KP_End}, XK_KP_1, 0x61},
      {"no group names a table key", {XK_Cyrillic_ef, XK_ssharp}, XK_Cyrillic_ef, 0},
      {"no symbols: the one produced", {}, XK_F8, 0x77},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeOf(VirtualKeyForKeyEvent(c.unshifted, c.produced)), c.vk) << c.what;
}

TEST(X11Keymap, CodesOutsideTheKeyboardHaveNoBinding) {
  // Codes beyond a byte are no key at all, so they cannot have one either.
  for (std::uint32_t vk : {0u, 1u, 2u, 4u, 0x5Eu, 0xFFu, 0x312u, 0x10000u}) {
    std::optional<VirtualKey> key = VirtualKeyOfCode(vk);
    EXPECT_TRUE(!key || BindingForVirtualKey(*key).symbols.empty()) << vk;
  }
}

}  // namespace
}  // namespace pulsator::x11
