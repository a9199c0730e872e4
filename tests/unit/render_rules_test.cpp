// The rules both renderers draw by: colours in high contrast and in a locked
// frame, stacking, what is seen, list rows, scaling to the screen's DPI.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/render_rules.h"

namespace pulsator::render {
namespace {

constexpr Color kRed = 0x000000FF, kGreen = 0x00008000, kGrey = 0x00808080, kBlue = 0x00FF0000;
constexpr Color kYellow = 0x0000FFFF, kNavy = 0x00800000, kBlack = 0x00000000, kWhite = 0x00FFFFFF;

// A desktop scheme: what each desktop colour is.
struct Scheme {
  Color window, window_text, face, button_text, grey_text;
};
constexpr Scheme kClassic{kWhite, kBlack, 0x00F0F0F0, kBlack, 0x006D6D6D};
constexpr Scheme kHighBlack{kBlack, kWhite, kBlack, kWhite, 0x0000FF00};
constexpr Scheme kHighWhite{kWhite, kBlack, kWhite, kBlack, 0x00600000};

Look LookOf(const Scheme& scheme, bool high_contrast) {
  Look look;
  look.high_contrast = high_contrast;
  look.signal_colors = {kGreen, kRed, kGrey, kYellow, kNavy};
  look.resolve = [scheme](Color system) {
    switch (system) {
      case kSystemWindow: return scheme.window;
      case kSystemWindowText: return scheme.window_text;
      case kSystemButtonFace: return scheme.face;
      case kSystemButtonText: return scheme.button_text;
      case kSystemGrayText: return scheme.grey_text;
      default: return Color{0x00123456};  // a colour no scheme names
    }
  };
  return look;
}

struct ColorCase {
  const char* what;
  ControlKind kind;
  Color fore, back;
  bool greyed;
  Scheme scheme;
  bool high_contrast;
  Color text, background;
};

const ColorCase kColorCases[] = {
    {"a label keeps its design colours", ControlKind::Label, kBlue, kWhite, false, kClassic, false, kBlue, kWhite},
    {"a design system colour is the desktop's", ControlKind::Label, kSystemButtonText, kButtonFace, false, kClassic, false, kBlack, 0x00F0F0F0},
    {"a greyed control shows the desktop's grey", ControlKind::CheckBox, kBlue, kWhite, true, kClassic, false, 0x006D6D6D, kWhite},
    {"high contrast replaces a plain text colour", ControlKind::Label, kBlue, kWhite, false, kHighBlack, true, kWhite, kBlack},
    {"the stopped red stays on black", ControlKind::Label, kRed, kWhite, false, kHighBlack, true, kRed, kBlack},
    {"the stopped red stays on white", ControlKind::Label, kRed, kWhite, false, kHighWhite, true, kRed, kWhite},
    {"the running green stays on black", ControlKind::Label, kGreen, kWhite, false, kHighBlack, true, kGreen, kBlack},
    {"a signal colour that does not read on black is replaced", ControlKind::Label, kNavy, kWhite, false, kHighBlack, true, kWhite, kBlack},
    {"the running green stays on white", ControlKind::Label, kGreen, kWhite, false, kHighWhite, true, kGreen, kWhite},
    {"a signal colour below 3:1 is replaced", ControlKind::Label, kYellow, kWhite, false, kHighWhite, true, kBlack, kWhite},
    {"a text box takes window text on the window colour", ControlKind::TextBox, kBlue, kGrey, false, kHighBlack, true, kWhite, kBlack},
    {"a greyed label in high contrast shows the desktop's grey", ControlKind::Label, kRed, kWhite, true, kHighBlack, true, 0x0000FF00, kBlack},
    {"a frame takes button text on the face", ControlKind::Frame, kBlack, kWhite, false, kHighBlack, true, kWhite, kBlack},
};

class ColorRuleTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorRuleTest, AControlShowsTheColoursTheRulesGive) {
  const ColorCase& c = GetParam();
  Control control("control", c.kind);
  control.SetForeColor(c.fore);
  control.SetBackColor(c.back);
  Look look = LookOf(c.scheme, c.high_contrast);
  ScreenColors colors = ColorsOnScreen(control, c.greyed, look);
  EXPECT_EQ(colors.text, c.text) << c.what << std::hex << ": text 0x" << colors.text;
  EXPECT_EQ(colors.back, c.background) << c.what << std::hex << ": background 0x" << colors.back;
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorRuleTest, ::testing::ValuesIn(kColorCases));

TEST(GreyRuleTest, ALockedFrameGreysWhatItHoldsButNotASignalColour) {
  const std::vector<Color> signals = {kGreen, kRed, kGrey};
  struct Case {
    const char* what;
    bool frame_enabled, label_enabled;
    Color fore;
    bool greyed;
  } cases[] = {
      {"the running green in a locked frame", false, true, kGreen, false},
      {"the stopped red in a locked frame", false, true, kRed, false},
      {"a plain colour in a locked frame", false, true, kBlue, true},
      {"the running green switched off itself", true, false, kGreen, true},
      {"the stopped red switched off in a locked frame", false, false, kRed, true},
      {"a plain colour, nothing locked", true, true, kBlue, false},
  };
  for (const Case& c : cases) {
    Form form("form");
    Frame& outer = form.Add<Frame>("outer", nullptr);
    Frame& frame = form.Add<Frame>("frame", &outer);
    Label& label = form.Add<Label>("label", &frame);
    // The lock two containers up counts as much as one up.
    outer.SetEnabled(c.frame_enabled);
    label.SetEnabled(c.label_enabled);
    label.SetForeColor(c.fore);
    EXPECT_EQ(GreyedOnScreen(label, signals), c.greyed) << c.what;
  }
}

TEST(SeenRuleTest, WhatIsCoveredHiddenOrOutsideTheWindowIsNotSeen) {
  // Twips; the window is 6000 x 3000. `behind` lies beneath `section` where
  // the section is shown, and reaches past the container's and the window's
  // right edge, as a channel's "Disabled" label does.
  Form form("form");
  form.Move(0, 0, 6000, 3000);
  Frame& box = form.Add<Frame>("box", nullptr);
  Frame& section = form.Add<Frame>("section", &box);
  Label& on_section = form.Add<Label>("on section", &section);
  Label& behind = form.Add<Label>("behind", &box);
  Label& beside = form.Add<Label>("beside", &box);
  Label& glass = form.Add<Label>("glass", nullptr);
  Label& under_glass = form.Add<Label>("under glass", nullptr);
  Label& outside = form.Add<Label>("outside", nullptr);
  box.Move(1000, 0, 8000, 3000);
  section.Move(0, 0, 5500, 2000);
  on_section.Move(100, 100, 1000, 300);
  behind.Move(1000, 500, 6000, 900);
  beside.Move(100, 2100, 1000, 300);
  glass.Move(0, 2500, 900, 400);
  glass.SetTransparentBackground(true);
  under_glass.Move(100, 2600, 300, 200);
  outside.Move(6500, 100, 500, 300);

  struct Case {
    const char* what;
    std::function<void()> change;
    const Control* control;
    bool seen;
  } cases[] = {
      {"a label covered by a shown section", [] {}, &behind, false},
      {"a label on the section", [] {}, &on_section, true},
      {"a label beside the section", [] {}, &beside, true},
      {"a label beneath a transparent one", [] {}, &under_glass, true},
      {"a label outside the window", [] {}, &outside, false},
      {"the window", [] {}, &form, true},
      {"the label once the section is hidden", [&] { section.SetVisible(false); }, &behind, true},
      {"a label on a hidden section", [] {}, &on_section, false},
      {"the label once the section is narrower than its seen part",
       [&] {
         section.SetVisible(true);
         section.Move(0, 0, 4000, 2000);
       },
       &behind, true},
      {"a hidden label", [&] { beside.SetVisible(false); }, &beside, false},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(SeenOnScreen(form, *c.control), c.seen) << c.what;
  }
}

TEST(ContrastRatioTest, BlackOnWhiteIsTwentyOneAndAColourOnItselfIsOne) {
  EXPECT_NEAR(ContrastRatio(kBlack, kWhite), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(kWhite, kBlack), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(kRed, kRed), 1.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(kRed, kWhite), 4.0, 0.01);
}

std::vector<std::string> Names(const std::vector<Control*>& controls) {
  std::vector<std::string> names;
  for (const Control* c : controls) names.push_back(c->Name());
  return names;
}

TEST(StackingRuleTest, LabelsLieBeneathTheirWindowedSiblingsAndEarlierControlsOnTop) {
  Form form("form");
  form.Add<Label>("label a", nullptr);
  form.Add<TextBox>("text", nullptr);
  Frame& frame = form.Add<Frame>("frame", nullptr);
  form.Add<Label>("label in frame", &frame);
  form.Add<Label>("label b", nullptr);
  form.Add<CheckBox>("check", nullptr);
  EXPECT_EQ(Names(StackedTopToBottom(form, form)),
            (std::vector<std::string>{"text", "frame", "check", "label a", "label b"}));
  EXPECT_EQ(Names(StackedTopToBottom(form, frame)), (std::vector<std::string>{"label in frame"}));
}

struct ListCase {
  std::size_t shown, model;
  ListSync sync;
};

TEST(ListRuleTest, RowsAreAppendedAndRebuiltOnlyAfterAClear) {
  const ListCase cases[] = {
      {0, 0, {true, 0, 0}},    // cleared while empty
      {0, 3, {false, 0, 3}},   // filled
      {3, 4, {false, 3, 4}},   // one more row
      {4, 4, {false, 4, 4}},   // nothing new
      {4, 0, {true, 0, 0}},    // cleared
      {4, 2, {true, 0, 2}},    // cleared and refilled before the renderer looked
  };
  for (const ListCase& c : cases) {
    ListSync sync = SyncRows(c.shown, c.model);
    EXPECT_EQ(sync.clear, c.sync.clear) << c.shown << " shown, " << c.model << " in the model";
    EXPECT_EQ(sync.first, c.sync.first) << c.shown << " shown, " << c.model << " in the model";
    EXPECT_EQ(sync.end, c.sync.end) << c.shown << " shown, " << c.model << " in the model";
  }
}

TEST(ScalingRuleTest, EachEdgeIsRoundedToTheNearestPixelAtTheScreensDpi) {
  Control control("control", ControlKind::TextBox);
  struct Case {
    int left, top, width, height, dpi;
    PixelRect pixels;
  } cases[] = {
      {390, 960, 2000, 360, 96, {26, 64, 159, 88}},
      {390, 960, 2000, 360, 144, {39, 96, 239, 132}},
      {8, 7, 15, 15, 96, {1, 0, 2, 1}},     // 0.53 up, 0.47 down
      {2640, 4560, 3735, 375, 120, {220, 380, 531, 411}},
  };
  for (const Case& c : cases) {
    control.Move(c.left, c.top, c.width, c.height);
    EXPECT_EQ(PlaceOnScreen(control, c.dpi), c.pixels)
        << c.left << "," << c.top << " " << c.width << "x" << c.height << " at " << c.dpi;
  }
  EXPECT_EQ(TwipsToPixels(-8, 96), -1);
  EXPECT_EQ(ScaledPixels(240, 144), 360);
  EXPECT_EQ(PixelsToTwips(38, 96), 570);
}

}  // namespace
}  // namespace pulsator::render
