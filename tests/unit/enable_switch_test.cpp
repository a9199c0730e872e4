// The channels' enable check boxes and their indicator pictures.
#include <gtest/gtest.h>

#include "channels_fixture.h"

namespace pulsator {
namespace {

using namespace fixture;

constexpr Color kWhite = 0x00FFFFFF, kGrey = 0x00808080;

class EnableSwitchTest : public ChannelsTest {};

TEST_F(EnableSwitchTest, SwitchingOffHidesTheSectionGreysTheLabelAndShowsTheDarkImage) {
  StartWith();
  MainWindow& f = win();
  ASSERT_TRUE(f.left.section.Visible());
  ASSERT_EQ(f.left.indicator.GetPicture(), f.left.enabled_image.GetPicture());
  ASSERT_EQ(f.left.indicator.BackColor(), kWhite);
  f.left.enable_box.UserClick();
  EXPECT_FALSE(f.left.section.Visible());
  EXPECT_EQ(f.left.hotkey_label.ForeColor(), kGrey);
  EXPECT_EQ(f.left.indicator.GetPicture(), f.left.disabled_image.GetPicture());
  EXPECT_EQ(f.left.indicator.BackColor(), kButtonFace);
  EXPECT_EQ(f.left.enable_box.BackColor(), kButtonFace);
  EXPECT_TRUE(f.save_button.Visible());
}

TEST_F(EnableSwitchTest, SwitchingOnColoursTheLabelByTheRunState) {
  StartWith();
  MainWindow& f = win();
  platform.PressHotKey(0, kF9);
  f.right.enable_box.SetValue(0);
  f.right.enable_box.SetValue(1);
  EXPECT_EQ(f.right.hotkey_label.ForeColor(), kGreen);
  EXPECT_EQ(f.right.enable_box.BackColor(), kWhite);
  platform.PressHotKey(0, kF9);
  f.right.enable_box.SetValue(0);
  f.right.enable_box.SetValue(1);
  EXPECT_EQ(f.right.hotkey_label.ForeColor(), kRed);
}

TEST_F(EnableSwitchTest, OnlyTheChannelsOwnButtonFlipsItsPictureAndOnlyWhileOn) {
  StartWith();
  MainWindow& f = win();
  struct Case {
    PictureBox* picture;
    CheckBox* box;
    MouseButton button;
    bool on;
    bool flips;
  } cases[] = {
      {&f.left.indicator, &f.left.enable_box, MouseButton::Left, true, true},
      {&f.left.indicator, &f.left.enable_box, MouseButton::Right, true, false},
      {&f.left.indicator, &f.left.enable_box, MouseButton::Middle, true, false},
      {&f.left.indicator, &f.left.enable_box, MouseButton::Left, false, false},
      {&f.right.indicator, &f.right.enable_box, MouseButton::Right, true, true},
      {&f.right.indicator, &f.right.enable_box, MouseButton::Left, true, false},
      {&f.right.indicator, &f.right.enable_box, MouseButton::Right, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture->Name() + " button " + std::to_string(static_cast<int>(c.button)));
    c.box->SetValue(c.on ? 1 : 0);
    Picture before = c.picture->GetPicture();
    c.picture->UserMouseDown(c.button, 0, 5, 5);
    EXPECT_EQ(c.picture->GetPicture() != before, c.flips);
  }
}

}  // namespace
}  // namespace pulsator
