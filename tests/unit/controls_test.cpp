// The control model's rules, on which start-up and capture rely.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/controls.h"

namespace pulsator {
namespace {

TEST(CheckBoxTest, ProgramSetValueRaisesClickOnlyOnChangeAndRefusesOutOfRange) {
  CheckBox box("box");
  int clicks = 0;
  box.Click = [&] { ++clicks; };
  EXPECT_TRUE(box.SetValue(1));
  EXPECT_TRUE(box.SetValue(1));  // same value: accepted, nothing raised
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box.SetValue(2));
  EXPECT_EQ(clicks, 2);
  for (int refused : {-1, 3, 500}) {
    EXPECT_FALSE(box.SetValue(refused));
    EXPECT_EQ(box.Value(), 2);
  }
  EXPECT_EQ(clicks, 2);
  box.UserClick();
  EXPECT_EQ(box.Value(), 1);
  box.UserClick();
  EXPECT_EQ(box.Value(), 0);
  EXPECT_EQ(clicks, 4);
}

TEST(HScrollBarTest, ValueOutsideRangeIsRefusedAndNewRangePullsValueIn) {
  HScrollBar bar("bar");
  std::vector<int> changes;
  bar.Change = [&] { changes.push_back(bar.Value()); };
  bar.SetMin(10);  // value 0 is pulled up to the new minimum
  bar.SetMax(10000);
  EXPECT_EQ(bar.Value(), 10);
  EXPECT_FALSE(bar.SetValue(9));
  EXPECT_FALSE(bar.SetValue(10001));
  EXPECT_TRUE(bar.SetValue(10));  // unchanged: no event
  EXPECT_TRUE(bar.SetValue(200));
  EXPECT_EQ(changes, (std::vector<int>{10, 200}));
}

TEST(ComboBoxTest, RowsOutsideTheListThrowAndSelectionAlwaysRaisesClick) {
  ComboBox combo("combo");
  int clicks = 0;
  combo.Click = [&] { ++clicks; };
  combo.AddItem("A");
  combo.AddItem("B");
  combo.SetItemData(1, 66);
  EXPECT_EQ(combo.ListIndex(), -1);
  EXPECT_EQ(combo.SelectedText(), std::nullopt);
  EXPECT_EQ(combo.SelectedData(), std::nullopt);
  EXPECT_THROW(combo.List(-1), std::out_of_range);
  EXPECT_THROW(combo.ItemData(2), std::out_of_range);
  EXPECT_THROW(combo.SetItemData(5, 1), std::out_of_range);
  EXPECT_FALSE(combo.SetListIndex(2));
  EXPECT_FALSE(combo.SetListIndex(-2));
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(combo.SetListIndex(1));
  EXPECT_TRUE(combo.SetListIndex(1));  // the same row is chosen again
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(combo.Text(), "B");
  EXPECT_EQ(combo.ItemData(combo.ListIndex()), 66);
  EXPECT_EQ(combo.SelectedText(), std::optional<std::string>("B"));
  EXPECT_EQ(combo.SelectedData(), std::optional<std::int32_t>(66));
  EXPECT_TRUE(combo.SetListIndex(-1));
  EXPECT_EQ(combo.SelectedText(), std::nullopt);
  EXPECT_EQ(combo.SelectedData(), std::nullopt) << "no row is not row data 0";
  combo.SetListIndex(0);
  combo.Clear();
  EXPECT_EQ(combo.ListCount(), 0);
  EXPECT_EQ(combo.ListIndex(), -1);
  EXPECT_EQ(combo.SelectedText(), std::nullopt);
}

TEST(ComboBoxTest, TypingRaisesChangeAndKeepsTheChosenRow) {
  ComboBox combo("combo");
  int changes = 0;
  combo.Change = [&] { ++changes; };
  combo.AddItem("F8");
  combo.SetListIndex(0);
  combo.UserType("F");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(combo.ListIndex(), 0);
  EXPECT_EQ(combo.Text(), "F");
}

TEST(TextBoxTest, MaxLengthLimitsTheUserOnlyAndKeyHandlersMaySwallow) {
  TextBox box("box");
  box.SetMaxLength(4);
  int changes = 0;
  box.Change = [&] { ++changes; };
  box.SetText("10000");  // the program is not limited
  EXPECT_EQ(box.Text(), "10000");
  EXPECT_EQ(box.UserEdit("100000"), "10000");  // typing into a full box adds nothing
  box.SetText("");
  EXPECT_EQ(box.UserEdit("123456"), "1234");  // a paste is cut to fit
  EXPECT_EQ(changes, 3);

  box.KeyDown = [](VirtualKey& key, int shift) {
    if (shift == 2) key = VirtualKey::NoKey;
  };
  EXPECT_TRUE(box.UserKeyDown(VirtualKey{0x77}, 0));
  EXPECT_FALSE(box.UserKeyDown(VirtualKey{0x77}, 2));
  box.KeyPress = [](int& ch) { ch = 0; };
  EXPECT_FALSE(box.UserKeyPress('a'));
}

TEST(FormTest, FocusMovesWithLostThenGotAndTabSkipsHiddenControls) {
  Form form("f");
  auto& a = form.Add<TextBox>("a", nullptr);
  auto& frame = form.Add<Frame>("frame", nullptr);
  auto& b = form.Add<HScrollBar>("b", &frame);
  auto& c = form.Add<CheckBox>("c", nullptr);
  a.SetTabIndex(0);
  b.SetTabIndex(1);
  c.SetTabIndex(2);
  std::vector<std::string> events;
  a.LostFocus = [&] { events.push_back("a-"); };
  b.GotFocus = [&] { events.push_back("b+"); };
  form.SetFocus(&a);
  form.SetFocus(&b);
  EXPECT_EQ(events, (std::vector<std::string>{"a-", "b+"}));
  form.SetFocus(&a);
  EXPECT_EQ(form.NextInTabOrder(), &b);
  frame.SetVisible(false);  // a control inside a hidden frame takes no focus
  EXPECT_EQ(form.NextInTabOrder(), &c);
  EXPECT_EQ(form.NextInTabOrder(true), &c);
}

}  // namespace
}  // namespace pulsator
