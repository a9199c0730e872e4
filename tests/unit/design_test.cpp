// The window as designed: what start-up and the back ends rely on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "window/form_design.h"

namespace pulsator {
namespace {

TEST(DesignTest, EveryControlIsBuiltInItsContainerWithItsDesignState) {
  auto form = BuildMainWindow();
  EXPECT_EQ(form->Controls().size(), 58u);
  struct Case {
    const char* name;
    const char* container;
    bool visible;
  } cases[] = {
      {"Frame1", "Form1", false},  {"Combo2", "Frame1", true},   {"Text1", "Form1", false},
      {"Start", "Frame3", false},  {"Frame2", "Frame3", false},  {"Frame4", "Frame3", false},
      {"Label10", "Frame2", true}, {"Text3", "Frame4", false},   {"RunningLabel", "Form1", false},
      {"ClickSpeedLabel", "Form1", false}, {"EnablePicLeft", "Frame3", false},
  };
  for (const Case& c : cases) {
    Control* control = form->Find(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->Container()->Name(), c.container) << c.name;
    EXPECT_EQ(control->Visible(), c.visible) << c.name;
    EXPECT_TRUE(control->Enabled()) << c.name;
  }
  for (const char* name : {"Timer1", "Timer2", "BeepTimer", "KlickSpeedTimer"})
    EXPECT_FALSE(form->Find(name)->Enabled()) << name;
  EXPECT_EQ(form->Get<Timer>("Timer1").Interval(), 1000);
  EXPECT_EQ(form->Get<Timer>("BeepTimer").Interval(), 250);
  EXPECT_EQ(form->Get<TextBox>("ShowIntervalTxt").MaxLength(), 4);
  EXPECT_EQ(form->Get<Label>("Label5").Caption(), " Pause (Key)");
  EXPECT_EQ(form->Get<CommandButton>("Ende").Caption(), "&Exit");
}

TEST(DesignTest, TabOrderNumbersEveryControlButTheTimersOnce) {
  auto form = BuildMainWindow();
  std::set<int> seen;
  for (const auto& c : form->Controls()) {
    if (c->Kind() == ControlKind::Timer) continue;
    EXPECT_TRUE(seen.insert(c->TabIndex()).second) << c->Name();
  }
  EXPECT_EQ(seen.size(), 54u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 53);
  EXPECT_EQ(form->Find("Ende")->TabIndex(), 0);
  EXPECT_EQ(form->Find("www")->TabIndex(), 53);
}

TEST(DesignTest, IndicatorsStartWithRedImagesAndHoldersWithDarkOnes) {
  auto form = BuildMainWindow();
  auto& left = form->Get<PictureBox>("Picture1");
  auto& dark_left = form->Get<PictureBox>("DisablPicLeft");
  ASSERT_TRUE(left.GetPicture());
  ASSERT_TRUE(dark_left.GetPicture());
  EXPECT_EQ(left.GetPicture()->width, 155);
  EXPECT_EQ(form->Get<PictureBox>("RightPic").GetPicture()->width, 154);
  EXPECT_EQ(left.GetPicture()->height, 117);
  EXPECT_FALSE(form->Get<PictureBox>("EnablePicLeft").GetPicture());
  // Red and dark images differ in the channel's button only.
  const auto& red = left.GetPicture()->pixels;
  const auto& dark = dark_left.GetPicture()->pixels;
  ASSERT_EQ(red.size(), dark.size());
  int reds = 0;
  for (size_t i = 0; i < red.size(); ++i)
    if (red[i] != dark[i]) {
      ++reds;
      EXPECT_EQ(red[i] & 0x00FF0000u, 0x00E00000u);
    }
  EXPECT_GT(reds, 500);
}

TEST(DesignTest, TheHotkeyWindowIsHiddenWithItsLabel) {
  auto form = BuildHotkeyWindow();
  EXPECT_EQ(form->Caption(), "frmTempHotkey");
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(form->Get<Label>("Label1").Caption(),
            "In dieser Form sollten keine weiteren Aktionen gestartet weerden !");
}

}  // namespace
}  // namespace pulsator
