// The key table and the three key lists filled from it.
#include "hotkeys/key_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace pulsator {
namespace {

// Each line of the table: first position, names in order, first code (codes
// rise by one along the line).
struct KeyRun {
  int first;
  std::vector<std::string> names;
  int code;
};

const std::vector<KeyRun>& KeyRuns() {
  static const std::vector<KeyRun> runs = {
      {0, {"CANCEL", "MBUTTON"}, 3},
      {2, {"BACK", "TAB"}, 8},
      {4, {"CLEAR", "RETURN"}, 12},
      {6, {"SHIFT", "CONTROL", "MENU", "PAUSE", "CAPITAL"}, 16},
      {11, {"ESCAPE"}, 27},
      {12, {"SPACE", "PRIOR", "NEXT", "END", "HOME", "LEFT", "UP", "RIGHT", "DOWN", "SELECT",
            "PRINT", "EXECUTE", "SNAPSHOT", "INSERT", "DELETE", "HELP"}, 32},
      {28, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 48},
      {38, {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q",
            "R", "S", "T", "U", "V", "W", "X", "Y", "Z"}, 65},
      {64, {"STARTKEY"}, 91},
      {65, {"CONTEXTKEY"}, 93},
      {66, {"NUMPAD0", "NUMPAD1", "NUMPAD2", "NUMPAD3", "NUMPAD4", "NUMPAD5", "NUMPAD6",
            "NUMPAD7", "NUMPAD8", "NUMPAD9"}, 96},
      {76, {"MULTIPLY", "ADD", "SEPARATOR", "SUBTRACT", "DECIMAL", "DIVIDE"}, 106},
      {82, {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13",
            "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"}, 112},
      {106, {"NUMLOCK", "OEM_SCROLL"}, 144},
      {108, {"OEM_1", "OEM_PLUS", "OEM_COMMA", "OEM_MINUS", "OEM_PERIOD", "OEM_2", "OEM_3"}, 186},
      {115, {"OEM_4", "OEM_5", "OEM_6", "OEM_7", "OEM_8"}, 219},
      {120, {"ICO_F17", "ICO_F18", "OEM102", "ICO_HELP", "ICO_00"}, 224},
      {125, {"ICO_CLEAR"}, 230},
      {126, {"OEM_RESET", "OEM_JUMP", "OEM_PA1", "OEM_PA2", "OEM_PA3", "OEM_WSCTRL",
             "OEM_CUSEL", "OEM_ATTN", "OEM_FINNISH", "OEM_COPY", "OEM_AUTO", "OEM_ENLW",
             "OEM_BACKTAB"}, 233},
      {139, {"ATTN", "CRSEL", "EXSEL", "EREOF", "PLAY", "ZOOM", "NONAME", "PA1", "OEM_CLEAR"},
       246},
      {148, {"WM_HOTKEY"}, 786},
      {149, {"ALT"}, 1},
      {150, {"CONTROL"}, 2},
      {151, {"SHIFT"}, 4},
  };
  return runs;
}

TEST(KeyTableTest, EveryRowInItsPlace) {
  const auto& table = KeyTable();
  int expected_position = 0;
  for (const KeyRun& run : KeyRuns()) {
    ASSERT_EQ(run.first, expected_position) << "the runs cover the table without a gap";
    for (size_t i = 0; i < run.names.size(); ++i) {
      const KeyRow& row = table.at(static_cast<size_t>(run.first) + i);
      EXPECT_EQ(row.name, run.names[i]) << "position " << run.first + i;
      EXPECT_EQ(row.code, run.code + static_cast<int>(i)) << "position " << run.first + i;
    }
    expected_position += static_cast<int>(run.names.size());
  }
  EXPECT_EQ(expected_position, 152);
}

TEST(KeyTableTest, NoChoosableKeyForTheGaps) {
  std::set<int> codes;
  for (const KeyRow& row : KeyTable()) codes.insert(row.code);
  for (int code : {5, 7, 10, 11, 14, 15, 21, 26, 28, 31, 58, 64, 92, 94, 95, 136, 143, 146, 160,
                   165, 185, 193, 218, 229, 231, 232, 255})
    EXPECT_EQ(codes.count(code), 0u) << code;
}

TEST(HotKeyCodeTest, OnlyASelectedRowWhoseCodeFitsAByteNamesAHotKey) {
  struct Case {
    std::optional<std::int32_t> row_code;
    std::optional<VirtualKey> expected;
  } cases[] = {
      {std::nullopt, std::nullopt},  // no row selected
      {0, VirtualKey{0}},
      {19, VirtualKey{19}},
      {255, VirtualKey{255}},
      {256, std::nullopt},
      {786, std::nullopt},  // the hot-key message's row
      {-1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HotKeyCode(c.row_code), c.expected) << c.row_code.value_or(-999);
}

class FillKeyListsTest : public fixture::AppTest {};

TEST_F(FillKeyListsTest, AllThreeListsHoldTheTableWithNoRowSelected) {
  MainWindow& w = win();
  FillKeyLists(w.left.key_list, w.game_key_list, w.right.key_list);
  for (ComboBox* list : {&w.left.key_list, &w.game_key_list, &w.right.key_list}) {
    ASSERT_EQ(list->ListCount(), 152) << list->Name();
    EXPECT_EQ(list->ListIndex(), -1) << list->Name();
    for (int p = 0; p < 152; ++p) {
      EXPECT_EQ(list->List(p), KeyTable()[static_cast<size_t>(p)].name) << list->Name() << p;
      EXPECT_EQ(list->ItemData(p), KeyTable()[static_cast<size_t>(p)].code) << list->Name() << p;
    }
  }
  EXPECT_EQ(w.left.key_list.List(9), "PAUSE");
  EXPECT_EQ(w.left.key_list.ItemData(9), 19);
  EXPECT_EQ(w.right.key_list.List(15), "END");
  EXPECT_EQ(w.right.key_list.ItemData(15), 35);
}

TEST_F(FillKeyListsTest, TheGameKeyListIsEmptiedFirst) {
  MainWindow& w = win();
  w.game_key_list.AddItem("stale");
  FillKeyLists(w.left.key_list, w.game_key_list, w.right.key_list);
  EXPECT_EQ(w.game_key_list.ListCount(), 152);
  EXPECT_EQ(w.game_key_list.List(0), "CANCEL");
}

TEST_F(FillKeyListsTest, ALoadRefillsRatherThanAppends) {
  Start();
  win().hot_keys.Unregister();
  win().Load();  // a reload, as Save runs it
  EXPECT_EQ(win().left.key_list.ListCount(), 152);
  EXPECT_EQ(win().game_key_list.ListCount(), 152);
  EXPECT_EQ(win().right.key_list.ListCount(), 152);
}

}  // namespace
}  // namespace pulsator
