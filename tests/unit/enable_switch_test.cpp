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
  Form1& f = form();
  ASSERT_TRUE(f.Frame2.Visible());
  ASSERT_EQ(f.Picture1.GetPicture(), f.EnablePicLeft.GetPicture());
  ASSERT_EQ(f.Picture1.BackColor(), kWhite);
  f.Option1.UserClick();
  EXPECT_FALSE(f.Frame2.Visible());
  EXPECT_TRUE(f.Label7.Visible());
  EXPECT_EQ(f.Label10.ForeColor(), kGrey);
  EXPECT_EQ(f.Picture1.GetPicture(), f.DisablPicLeft.GetPicture());
  EXPECT_EQ(f.Picture1.BackColor(), kButtonFace);
  EXPECT_EQ(f.Option1.BackColor(), kButtonFace);
  EXPECT_TRUE(f.SaveBtn.Visible());
}

TEST_F(EnableSwitchTest, SwitchingOnColoursTheLabelByTheRunState) {
  StartWith();
  Form1& f = form();
  platform.PressHotKey(0, kF9);
  f.RightButtonOpt.SetValue(0);
  f.RightButtonOpt.SetValue(1);
  EXPECT_EQ(f.Label5.ForeColor(), kGreen);
  EXPECT_EQ(f.RightButtonOpt.BackColor(), kWhite);
  platform.PressHotKey(0, kF9);
  f.RightButtonOpt.SetValue(0);
  f.RightButtonOpt.SetValue(1);
  EXPECT_EQ(f.Label5.ForeColor(), kRed);
}

TEST_F(EnableSwitchTest, OnlyTheChannelsOwnButtonFlipsItsPictureAndOnlyWhileOn) {
  StartWith();
  Form1& f = form();
  struct Case {
    PictureBox* picture;
    CheckBox* box;
    int button;
    bool on;
    bool flips;
  } cases[] = {
      {&f.Picture1, &f.Option1, 1, true, true},     {&f.Picture1, &f.Option1, 2, true, false},
      {&f.Picture1, &f.Option1, 4, true, false},    {&f.Picture1, &f.Option1, 1, false, false},
      {&f.RightPic, &f.RightButtonOpt, 2, true, true}, {&f.RightPic, &f.RightButtonOpt, 1, true, false},
      {&f.RightPic, &f.RightButtonOpt, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture->Name() + " button " + std::to_string(c.button));
    c.box->SetValue(c.on ? 1 : 0);
    Picture before = c.picture->GetPicture();
    c.picture->UserMouseDown(c.button, 0, 5, 5);
    EXPECT_EQ(c.picture->GetPicture() != before, c.flips);
  }
}

}  // namespace
}  // namespace pulsator
