// The interval sliders, text boxes, rate captions and the preview.
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "window/number_text.h"

namespace pulsator {
namespace {

class IntervalTest : public fixture::AppTest {
 protected:
  void SetUp() override { Start(); }  // no file: both sliders at 200
  void Enter(TextBox& box, const std::string& text) {
    box.UserEdit(text);
    box.UserKeyPress(13);
  }
};

TEST_F(IntervalTest, TypedTextIsAppliedOnEnterOrWhenTheBoxLosesTheFocus) {
  struct Case {
    const char* typed;
    int value;
    const char* text;
    const char* left_caption;
  } cases[] = {
      {"0", 10, "10", "Click every: 0.01 sec"},
      {"abc", 10, "10", "Click every: 0.01 sec"},
      {"", 10, "10", "Click every: 0.01 sec"},
      {"9999", 9999, "9999", "Click every: 9.999 sec"},
      {"1500", 1500, "1500", "Click every: 1.5 sec"},
      {"2.5", 10, "10", "Click every: 0.01 sec"},   // rounds to 2, below the minimum
      {"50.5", 50, "50", "Click every: 0.05 sec"},  // a tie goes to the even number
      {"51.5", 52, "52", "Click every: 0.052 sec"},
      {" 300 ", 300, "300", "Click every: 0.3 sec"},
      {"1e3", 1000, "1000", "Click every: 1 sec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    form().HScroll1.SetValue(777);
    Enter(form().ShowIntervalTxt, c.typed);
    EXPECT_EQ(form().HScroll1.Value(), c.value);
    EXPECT_EQ(form().ShowIntervalTxt.Text(), c.text);
    EXPECT_EQ(form().TimesPerSecondInfo.Caption(), c.left_caption);
  }
}

TEST_F(IntervalTest, TheRightBoxAppliesOnLeavingAndItsCaptionEndsWithAPoint) {
  Form1& f = form();
  EXPECT_EQ(f.TimesPerSecondInfo2.Caption(), "Click every: 0.2 sec.");
  EXPECT_EQ(f.TimesPerSecondInfo.Caption(), "Click every: 0.2 sec");
  f.Window().SetFocus(&f.Text5);
  f.Text5.UserEdit("9999");
  f.Window().SetFocus(&f.HScroll2);
  EXPECT_EQ(f.HScroll2.Value(), 9999);
  EXPECT_EQ(f.TimesPerSecondInfo2.Caption(), "Click every: 9.999 sec.");
}

TEST_F(IntervalTest, TheTopValueShowsFiveCharactersAndAboveItIsCutBack) {
  form().HScroll2.SetValue(10000);
  EXPECT_EQ(form().Text5.Text(), "10000");
  EXPECT_EQ(form().TimesPerSecondInfo2.Caption(), "Click every: 10 sec.");
  form().HScroll2.SetValue(500);
  Enter(form().Text5, "20000");  // only four characters can be typed: 2000
  EXPECT_EQ(form().HScroll2.Value(), 2000);
  form().Text5.SetText("40000");  // beyond the 16-bit range: counts as 0
  int enter = 13;
  form().Text5_KeyPress(enter);
  EXPECT_EQ(form().HScroll2.Value(), 10);
  form().Text5.SetText("20000");
  form().Text5_KeyPress(enter);
  EXPECT_EQ(form().HScroll2.Value(), 10000);
}

TEST_F(IntervalTest, TextForTheCurrentValueChangesNothing) {
  ASSERT_FALSE(form().SaveBtn.Visible());
  Enter(form().ShowIntervalTxt, "0200");
  EXPECT_EQ(form().HScroll1.Value(), 200);
  EXPECT_EQ(form().ShowIntervalTxt.Text(), "0200");
  EXPECT_FALSE(form().SaveBtn.Visible());
}

TEST_F(IntervalTest, PreviewBlinksAtTheFocusedSlidersRateAndStopsWithTheFocus) {
  Form1& f = form();
  f.Window().SetFocus(&f.HScroll1);
  EXPECT_TRUE(f.ClickSpeedLabel.Visible());
  EXPECT_EQ(f.KlickSpeedTimer.Interval(), 200);
  platform.Advance(200);
  EXPECT_EQ(f.ClickSpeedLabel.BackColor(), kButtonFace);
  EXPECT_EQ(f.ClickSpeedLabel.ForeColor(), 0x00008000u);
  platform.Advance(200);
  EXPECT_EQ(f.ClickSpeedLabel.BackColor(), 0x00C0FFC0u);
  EXPECT_EQ(f.ClickSpeedLabel.ForeColor(), 0x00000000u);

  // A change while focused restarts the countdown at the new rate.
  platform.Advance(150);
  f.HScroll1.SetValue(300);
  platform.Advance(299);
  EXPECT_EQ(f.ClickSpeedLabel.BackColor(), 0x00C0FFC0u);
  platform.Advance(1);
  EXPECT_EQ(f.ClickSpeedLabel.BackColor(), kButtonFace);

  f.Window().SetFocus(&f.Ende);
  EXPECT_FALSE(f.ClickSpeedLabel.Visible());
  EXPECT_FALSE(f.KlickSpeedTimer.Enabled());
  // Started again, the blinking goes on from the look it stopped on.
  f.Window().SetFocus(&f.HScroll2);
  platform.Advance(200);
  EXPECT_EQ(f.ClickSpeedLabel.BackColor(), 0x00C0FFC0u);
}

TEST_F(IntervalTest, AProgramChangeWithoutFocusStartsNoPreview) {
  form().HScroll1.SetValue(400);
  EXPECT_FALSE(form().ClickSpeedLabel.Visible());
  EXPECT_TRUE(form().SaveBtn.Visible());
}

TEST(NumberTextTest, OtherLocalesUseTheirDecimalSeparator) {
  EXPECT_EQ(FormatDecimal(0.2, ","), "0,2");
  EXPECT_EQ(ParseInt16("50,5", ","), std::optional<std::int16_t>(50));
  EXPECT_EQ(ParseInt16("50.5", ","), std::nullopt);
  EXPECT_EQ(ParseInt16("-32768", "."), std::optional<std::int16_t>(-32768));
  EXPECT_EQ(ParseInt16("32768", "."), std::nullopt);
  EXPECT_EQ(ParseInt16("inf", "."), std::nullopt);
  EXPECT_EQ(ParseInt16("12abc", "."), std::nullopt);
}

}  // namespace
}  // namespace pulsator
