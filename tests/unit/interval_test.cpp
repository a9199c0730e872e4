// The interval sliders, text boxes, rate captions and the preview.
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "typed_number_cases.h"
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
    win().left.interval_slider.SetValue(777);
    Enter(win().left.interval_text, c.typed);
    EXPECT_EQ(win().left.interval_slider.Value(), c.value);
    EXPECT_EQ(win().left.interval_text.Text(), c.text);
    EXPECT_EQ(win().left.rate_caption.Caption(), c.left_caption);
  }
}

TEST_F(IntervalTest, TheRightBoxAppliesOnLeavingAndItsCaptionEndsWithAPoint) {
  MainWindow& f = win();
  EXPECT_EQ(f.right.rate_caption.Caption(), "Click every: 0.2 sec.");
  EXPECT_EQ(f.left.rate_caption.Caption(), "Click every: 0.2 sec");
  f.Window().SetFocus(&f.right.interval_text);
  f.right.interval_text.UserEdit("9999");
  f.Window().SetFocus(&f.right.interval_slider);
  EXPECT_EQ(f.right.interval_slider.Value(), 9999);
  EXPECT_EQ(f.right.rate_caption.Caption(), "Click every: 9.999 sec.");
}

TEST_F(IntervalTest, TheTopValueShowsFiveCharactersAndAboveItIsCutBack) {
  win().right.interval_slider.SetValue(10000);
  EXPECT_EQ(win().right.interval_text.Text(), "10000");
  EXPECT_EQ(win().right.rate_caption.Caption(), "Click every: 10 sec.");
  win().right.interval_slider.SetValue(500);
  Enter(win().right.interval_text, "20000");  // only four characters can be typed: 2000
  EXPECT_EQ(win().right.interval_slider.Value(), 2000);
  win().right.interval_text.SetText("40000");  // beyond the 16-bit range: counts as 0
  int enter = 13;
  win().right.interval_text.KeyPress(enter);
  EXPECT_EQ(win().right.interval_slider.Value(), 10);
  win().right.interval_text.SetText("20000");
  win().right.interval_text.KeyPress(enter);
  EXPECT_EQ(win().right.interval_slider.Value(), 10000);
}

TEST_F(IntervalTest, TextForTheCurrentValueChangesNothing) {
  ASSERT_FALSE(win().save_button.Visible());
  Enter(win().left.interval_text, "0200");
  EXPECT_EQ(win().left.interval_slider.Value(), 200);
  EXPECT_EQ(win().left.interval_text.Text(), "0200");
  EXPECT_FALSE(win().save_button.Visible());
}

TEST_F(IntervalTest, PreviewBlinksAtTheFocusedSlidersRateAndStopsWithTheFocus) {
  MainWindow& f = win();
  f.Window().SetFocus(&f.left.interval_slider);
  EXPECT_TRUE(f.preview_label.Visible());
  EXPECT_EQ(f.intervals.PreviewTimer().Interval(), 200);
  platform.Advance(200);
  EXPECT_EQ(f.preview_label.BackColor(), kButtonFace);
  EXPECT_EQ(f.preview_label.ForeColor(), 0x00008000u);
  platform.Advance(200);
  EXPECT_EQ(f.preview_label.BackColor(), 0x00C0FFC0u);
  EXPECT_EQ(f.preview_label.ForeColor(), 0x00000000u);

  // A change while focused restarts the countdown at the new rate.
  platform.Advance(150);
  f.left.interval_slider.SetValue(300);
  platform.Advance(299);
  EXPECT_EQ(f.preview_label.BackColor(), 0x00C0FFC0u);
  platform.Advance(1);
  EXPECT_EQ(f.preview_label.BackColor(), kButtonFace);

  f.Window().SetFocus(&f.exit_button);
  EXPECT_FALSE(f.preview_label.Visible());
  EXPECT_FALSE(f.intervals.PreviewTimer().Enabled());
  // Started again, the blinking goes on from the look it stopped on.
  f.Window().SetFocus(&f.right.interval_slider);
  platform.Advance(200);
  EXPECT_EQ(f.preview_label.BackColor(), 0x00C0FFC0u);
}

TEST_F(IntervalTest, AProgramChangeWithoutFocusStartsNoPreview) {
  win().left.interval_slider.SetValue(400);
  EXPECT_FALSE(win().preview_label.Visible());
  EXPECT_TRUE(win().save_button.Visible());
}

// A German user reads "0,2" and types "50,5": the separator is the user's,
// as the platform reports it, not the C library's default.
TEST_F(IntervalTest, CaptionsAndTypedTextUseTheUsersDecimalSeparator) {
  platform.decimal_separator = ",";
  struct Case {
    const char* typed;
    int value;
    const char* left_caption;
  } cases[] = {
      {"50,5", 50, "Click every: 0,05 sec"},
      {"51,5", 52, "Click every: 0,052 sec"},
      {"1500", 1500, "Click every: 1,5 sec"},
      {"2.5", 10, "Click every: 0,01 sec"},  // not a number in this format: counts as 0
      {"2000", 2000, "Click every: 2 sec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    win().left.interval_slider.SetValue(777);
    Enter(win().left.interval_text, c.typed);
    EXPECT_EQ(win().left.interval_slider.Value(), c.value);
    EXPECT_EQ(win().left.rate_caption.Caption(), c.left_caption);
  }
  win().right.interval_slider.SetValue(300);
  EXPECT_EQ(win().right.rate_caption.Caption(), "Click every: 0,3 sec.");
}

TEST(NumberTextTest, OtherLocalesUseTheirDecimalSeparator) {
  EXPECT_EQ(FormatDecimal(0.2, ","), "0,2");
  // A format without a group separator (the C locale's).
  EXPECT_EQ(ParseInt16("50,5", ",", ""), std::optional<std::int16_t>(50));
  EXPECT_EQ(ParseInt16("50.5", ",", ""), std::nullopt);
  EXPECT_EQ(ParseInt16("1,5", ".", ""), std::nullopt);
  EXPECT_EQ(ParseInt16("-32768", ".", ""), std::optional<std::int16_t>(-32768));
  EXPECT_EQ(ParseInt16("32768", ".", ""), std::nullopt);
  EXPECT_EQ(ParseInt16("inf", ".", ""), std::nullopt);
  EXPECT_EQ(ParseInt16("12abc", ".", ""), std::nullopt);
}

// Group separators as the system's own conversion takes them, in a German
// and an English format (the table is checked against Windows' conversion
// in the Windows build's tests).
TEST(NumberTextTest, GroupSeparatorsAreReadAsTheSystemReadsThem) {
  for (const auto& c : typed_numbers::kTypedNumberCases) {
    EXPECT_EQ(ParseInt16(c.text, ",", "."), c.german) << "German \"" << c.text << '"';
    EXPECT_EQ(ParseInt16(c.text, ".", ","), c.english) << "English \"" << c.text << '"';
  }
  // A separator of more than one character (a no-break space in UTF-8).
  EXPECT_EQ(ParseInt16("1\xc2\xa0" "000", ",", "\xc2\xa0"), std::optional<std::int16_t>(1000));
  EXPECT_EQ(ParseInt16("1\xc2" "000", ",", "\xc2\xa0"), std::nullopt);
}

// What the box reads follows the user's format: a German "1.5" and an English
// "1,5" are 15 ms, not "no number" (10 ms).
TEST_F(IntervalTest, TypedGroupSeparatorsFollowTheUsersFormat) {
  struct Case {
    const char* decimal;
    const char* group;
    const char* typed;
    int value;
  } cases[] = {
      // Four characters at most can be typed.
      {",", ".", "1.5", 15},  {".", ",", "1,5", 15},  {",", ".", "1,5", 10},
      {".", ",", "1.5", 10},  {",", ".", "2.00", 200}, {".", ",", "2,00", 200},
      {",", ".", "15.", 15},  {".", ",", "1,5,", 15}, {".", ",", " 15 ", 15},
      {".", "", "1,5", 10},  // a format without group separator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " with decimal '" + c.decimal + "', group '" + c.group + "'");
    platform.decimal_separator = c.decimal;
    platform.group_separator = c.group;
    win().left.interval_slider.SetValue(777);
    Enter(win().left.interval_text, c.typed);
    EXPECT_EQ(win().left.interval_slider.Value(), c.value);
    EXPECT_EQ(win().left.interval_text.Text(), std::to_string(c.value));
  }
}

}  // namespace
}  // namespace pulsator
