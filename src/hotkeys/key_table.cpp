#include "hotkeys/key_table.h"

namespace pulsator {

const std::array<KeyRow, kKeyTableSize>& KeyTable() {
  // Rows 0-147 are Windows virtual keys (some under older names); the last
  // four carry the hot-key message number and the three modifier flags.
  static const std::array<KeyRow, kKeyTableSize> table = {{
      {"CANCEL", 3}, {"MBUTTON", 4},
      {"BACK", 8}, {"TAB", 9},
      {"CLEAR", 12}, {"RETURN", 13},
      {"SHIFT", 16}, {"CONTROL", 17}, {"MENU", 18}, {"PAUSE", 19}, {"CAPITAL", 20},
      {"ESCAPE", 27},
      {"SPACE", 32}, {"PRIOR", 33}, {"NEXT", 34}, {"END", 35}, {"HOME", 36}, {"LEFT", 37},
      {"UP", 38}, {"RIGHT", 39}, {"DOWN", 40}, {"SELECT", 41}, {"PRINT", 42}, {"EXECUTE", 43},
      {"SNAPSHOT", 44}, {"INSERT", 45}, {"DELETE", 46}, {"HELP", 47},
      {"0", 48}, {"1", 49}, {"2", 50}, {"3", 51}, {"4", 52},
      {"5", 53}, {"6", 54}, {"7", 55}, {"8", 56}, {"9", 57},
      {"A", 65}, {"B", 66}, {"C", 67}, {"D", 68}, {"E", 69}, {"F", 70}, {"G", 71},
      {"H", 72}, {"I", 73}, {"J", 74}, {"K", 75}, {"L", 76}, {"M", 77}, {"N", 78},
      {"O", 79}, {"P", 80}, {"Q", 81}, {"R", 82}, {"S", 83}, {"T", 84}, {"U", 85},
      {"V", 86}, {"W", 87}, {"X", 88}, {"Y", 89}, {"Z", 90},
      {"STARTKEY", 91},
      {"CONTEXTKEY", 93},
      {"NUMPAD0", 96}, {"NUMPAD1", 97}, {"NUMPAD2", 98}, {"NUMPAD3", 99}, {"NUMPAD4", 100},
      {"NUMPAD5", 101}, {"NUMPAD6", 102}, {"NUMPAD7", 103}, {"NUMPAD8", 104}, {"NUMPAD9", 105},
      {"MULTIPLY", 106}, {"ADD", 107}, {"SEPARATOR", 108}, {"SUBTRACT", 109},
      {"DECIMAL", 110}, {"DIVIDE", 111},
      {"F1", 112}, {"F2", 113}, {"F3", 114}, {"F4", 115}, {"F5", 116}, {"F6", 117},
      {"F7", 118}, {"F8", 119}, {"F9", 120}, {"F10", 121}, {"F11", 122}, {"F12", 123},
      {"F13", 124}, {"F14", 125}, {"F15", 126}, {"F16", 127}, {"F17", 128}, {"F18", 129},
      {"F19", 130}, {"F20", 131}, {"F21", 132}, {"F22", 133}, {"F23", 134}, {"F24", 135},
      {"NUMLOCK", 144}, {"OEM_SCROLL", 145},
      {"OEM_1", 186}, {"OEM_PLUS", 187}, {"OEM_COMMA", 188}, {"OEM_MINUS", 189},
      {"OEM_PERIOD", 190}, {"OEM_2", 191}, {"OEM_3", 192},
      {"OEM_4", 219}, {"OEM_5", 220}, {"OEM_6", 221}, {"OEM_7", 222}, {"OEM_8", 223},
      {"ICO_F17", 224}, {"ICO_F18", 225}, {"OEM102", 226}, {"ICO_HELP", 227}, {"ICO_00", 228},
      {"ICO_CLEAR", 230},
      {"OEM_RESET", 233}, {"OEM_JUMP", 234}, {"OEM_PA1", 235}, {"OEM_PA2", 236},
      {"OEM_PA3", 237}, {"OEM_WSCTRL", 238}, {"OEM_CUSEL", 239}, {"OEM_ATTN", 240},
      {"OEM_FINNISH", 241}, {"OEM_COPY", 242}, {"OEM_AUTO", 243}, {"OEM_ENLW", 244},
      {"OEM_BACKTAB", 245},
      {"ATTN", 246}, {"CRSEL", 247}, {"EXSEL", 248}, {"EREOF", 249}, {"PLAY", 250},
      {"ZOOM", 251}, {"NONAME", 252}, {"PA1", 253}, {"OEM_CLEAR", 254},
      {"WM_HOTKEY", 786},
      {"ALT", 1},
      {"CONTROL", 2},
      {"SHIFT", 4},
  }};
  return table;
}

void FillKeyLists(ComboBox& left, ComboBox& game, ComboBox& right) {
  for (const KeyRow& row : KeyTable()) {
    left.AddItem(row.name);
    left.SetItemData(left.ListCount() - 1, row.code);
  }
  game.Clear();
  for (int i = 0; i < left.ListCount(); ++i) {
    game.AddItem(left.List(i));
    game.SetItemData(i, left.ItemData(i));
    // The caller empties the right list; should it ever hold rows, each code
    // still goes with its own name.
    right.AddItem(left.List(i));
    right.SetItemData(right.ListCount() - 1, left.ItemData(i));
  }
}

std::optional<VirtualKey> HotKeyCode(std::optional<std::int32_t> row_code) {
  if (!row_code) return std::nullopt;
  return VirtualKeyOfCode(*row_code);
}

}  // namespace pulsator
