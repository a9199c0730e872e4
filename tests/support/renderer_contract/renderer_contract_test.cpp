// The contract every renderer of the control model keeps, one set of cases
// run against each back end's window: a model change shows in the native
// control at once, list rows are appended, colours follow the desktop's
// contrast, labels lie beneath their windowed siblings, the layout scales
// with the screen's DPI, a locked frame keeps its labels' signal colours,
// and assistive technologies read the model's roles and names and hear only
// of what is on screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "renderer_under_test.h"

namespace pulsator::contract {
namespace {

constexpr Color kRed = 0x000000FF, kBlue = 0x00FF0000, kWhite = 0x00FFFFFF, kYellow = 0x0000FFFF;
constexpr Color kGreen = 0x00008000, kGrey = 0x00808080;

// A small form with one control of each kind, some overlapping.
struct TestForm {
  std::unique_ptr<Form> form = std::make_unique<Form>("form");
  Frame& frame = form->Add<Frame>("frame", nullptr);
  CommandButton& button = form->Add<CommandButton>("button", nullptr);
  CheckBox& check = form->Add<CheckBox>("check", nullptr);
  TextBox& text = form->Add<TextBox>("text", &frame);
  ComboBox& combo = form->Add<ComboBox>("combo", &frame);
  HScrollBar& slider = form->Add<HScrollBar>("slider", &frame);
  Label& signal = form->Add<Label>("signal", &frame);
  Label& plain = form->Add<Label>("plain", &frame);
  // Overlaps: the label `under` lies beneath the text box `over`; of the two
  // overlapping labels the earlier one lies on top, so does the earlier of
  // two overlapping pictures.
  Label& top_label = form->Add<Label>("top label", nullptr);
  Label& under = form->Add<Label>("under", nullptr);
  TextBox& over = form->Add<TextBox>("over", nullptr);
  PictureBox& top_picture = form->Add<PictureBox>("top picture", nullptr);
  PictureBox& low_picture = form->Add<PictureBox>("low picture", nullptr);
  Label& caption_for_text = form->Add<Label>("text caption", &frame);
  // Beneath the frame, as a channel's "Disabled" label lies beneath its section.
  Label& behind = form->Add<Label>("behind", nullptr);

  TestForm() {
    form->Move(0, 0, 9000, 6000);
    form->SetCaption("Contract");
    form->SetSignalColors({kGreen, kRed, kGrey});
    frame.Move(1500, 0, 4500, 3300);
    frame.SetCaption("Channel");
    frame.SetBackColor(kWhite);
    button.Move(0, 3500, 1200, 375);
    button.SetCaption("&Exit");
    check.Move(0, 0, 1400, 300);
    check.SetCaption("Left");
    text.Move(150, 300, 600, 300);
    text.SetBackColor(kWhite);
    combo.Move(150, 900, 2000, 360);
    slider.Move(150, 1500, 3000, 255);
    slider.SetMin(10);
    slider.SetMax(10000);
    signal.Move(150, 2100, 2100, 600);
    signal.SetFont({"Arial", 15.75, true, false});
    signal.SetForeColor(kRed);
    signal.SetCaption("XXXX");
    signal.SetTransparentBackground(true);
    plain.Move(2400, 2100, 2000, 600);
    plain.SetFont({"Arial", 15.75, true, false});
    plain.SetForeColor(kBlue);
    plain.SetCaption("XXXX");
    plain.SetTransparentBackground(true);
    top_label.Move(6300, 300, 1200, 600);
    top_label.SetBackColor(kRed);
    under.Move(6600, 600, 1200, 600);
    under.SetBackColor(kBlue);
    over.Move(7200, 900, 1200, 600);
    over.SetBackColor(kYellow);
    top_picture.Move(6300, 2400, 1200, 1200);
    top_picture.SetBackColor(kRed);
    low_picture.Move(6900, 3000, 1200, 1200);
    low_picture.SetBackColor(kBlue);
    caption_for_text.Move(900, 300, 900, 300);
    caption_for_text.SetCaption("Delay (ms):");
    behind.Move(1650, 3000, 1500, 240);
    behind.SetCaption("Disabled");
    text.SetAccessible({"", false, &caption_for_text, ""});
    signal.SetRole(AccessibleRole::Button);
    signal.SetAccessible({"Change the hot key", true, nullptr, ""});
    int tab = 0;
    for (Control* c : std::initializer_list<Control*>{&button, &check, &text, &combo, &slider, &signal})
      c->SetTabIndex(tab++);
  }
};

class RendererContract : public ::testing::Test {
 protected:
  void Show(int dpi = 96, bool high_contrast = false) {
    renderer->Show(*f.form, dpi, high_contrast);
    renderer->Settle();
  }
  // The form-relative pixel point of a control-relative one (pixels at the DPI).
  Color PixelIn(const Control& control, int x, int y) {
    int left = x, top = y;
    for (const Control* c = &control; c && c != f.form.get(); c = c->Container()) {
      render::PixelRect r = renderer->Place(*c);
      left += r.left;
      top += r.top;
      // A frame's or picture's client area is where its children are placed.
    }
    return renderer->PixelAt(left, top);
  }
  // Colours drawn in a control's area, as pixels in the form.
  std::vector<Color> PixelsOf(const Control& control) {
    render::PixelRect r = renderer->Place(control);
    std::vector<Color> out;
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x) out.push_back(PixelIn(control, x, y));
    return out;
  }

  TestForm f;
  std::unique_ptr<RendererUnderTest> renderer = MakeRendererUnderTest();
};

TEST_F(RendererContract, ModelChangesShowInTheNativeControls) {
  Show();
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<bool()> shown;
  } cases[] = {
      {"a button's caption", [&] { f.button.SetCaption("&Quit"); },
       [&] { return renderer->Caption(f.button) == "&Quit"; }},
      {"a check box's caption", [&] { f.check.SetCaption("Right"); },
       [&] { return renderer->Caption(f.check) == "Right"; }},
      {"a check box's value", [&] { f.check.SetValue(1); }, [&] { return renderer->Value(f.check) == 1; }},
      {"a check box greyed", [&] { f.check.SetValue(2); }, [&] { return renderer->Value(f.check) == 2; }},
      {"a slider's value", [&] { f.slider.SetValue(500); }, [&] { return renderer->Value(f.slider) == 500; }},
      {"a slider pulled into a new range", [&] { f.slider.SetMax(100); },
       [&] { return renderer->Value(f.slider) == 100; }},
      {"a text box's text", [&] { f.text.SetText("250"); }, [&] { return renderer->Text(f.text) == "250"; }},
      {"a disabled button", [&] { f.button.SetEnabled(false); }, [&] { return !renderer->Enabled(f.button); }},
      {"an enabled button", [&] { f.button.SetEnabled(true); }, [&] { return renderer->Enabled(f.button); }},
      {"a hidden check box", [&] { f.check.SetVisible(false); }, [&] { return !renderer->Visible(f.check); }},
      {"a shown check box", [&] { f.check.SetVisible(true); }, [&] { return renderer->Visible(f.check); }},
      {"a moved button", [&] { f.button.Move(150, 3600, 1500, 450); },
       [&] { return renderer->Place(f.button) == render::PixelRect{10, 240, 110, 270}; }},
  };
  for (const Case& c : cases) {
    c.change();
    renderer->Settle();
    EXPECT_TRUE(c.shown()) << c.what;
  }
}

TEST_F(RendererContract, ListRowsAreAppendedAndAClearEmptiesTheList) {
  Show();
  f.combo.AddItem("F8");
  f.combo.AddItem("F9");
  renderer->Settle();
  EXPECT_EQ(renderer->Rows(f.combo), (std::vector<std::string>{"F8", "F9"}));
  f.combo.AddItem("Pause");
  f.combo.SetListIndex(2);
  renderer->Settle();
  EXPECT_EQ(renderer->Rows(f.combo), (std::vector<std::string>{"F8", "F9", "Pause"}));
  EXPECT_EQ(renderer->Text(f.combo), "Pause");
  f.combo.Clear();
  f.combo.AddItem("Y");
  renderer->Settle();
  EXPECT_EQ(renderer->Rows(f.combo), (std::vector<std::string>{"Y"}));
}

TEST_F(RendererContract, EveryControlLiesWhereTheDesignPutsItAtEachDpi) {
  for (int dpi : renderer->Dpis()) {
    Show(dpi);
    for (const Control* c : std::initializer_list<const Control*>{
             &f.frame, &f.button, &f.check, &f.text, &f.combo, &f.slider, &f.over, &f.top_picture}) {
      render::PixelRect want = render::PlaceOnScreen(*c, dpi), got = renderer->Place(*c);
      EXPECT_EQ(got.left, want.left) << c->Name() << " at " << dpi << " dpi";
      EXPECT_EQ(got.top, want.top) << c->Name() << " at " << dpi << " dpi";
      EXPECT_EQ(got.Width(), want.Width()) << c->Name() << " at " << dpi << " dpi";
      // A combo box's height is its text field's, which the toolkit may set.
      if (c != &f.combo) {
        EXPECT_EQ(got.Height(), want.Height()) << c->Name() << " at " << dpi << " dpi";
      }
    }
  }
}

TEST_F(RendererContract, LabelsLieBeneathWindowedSiblingsAndEarlierControlsOnTop) {
  Show();
  // Pixels at 96 dpi: 15 twips a pixel.
  EXPECT_EQ(renderer->PixelAt(500, 70), kYellow) << "the text box over a label";
  EXPECT_EQ(renderer->PixelAt(460, 50), kRed) << "the earlier of two labels";
  EXPECT_EQ(renderer->PixelAt(450, 70), kBlue) << "the later label where the earlier one is not";
  EXPECT_EQ(renderer->PixelAt(480, 220), kRed) << "the earlier of two pictures";
}

bool Near(Color a, Color b, int slack) {
  for (int shift : {0, 8, 16}) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > slack || d < -slack) return false;
  }
  return true;
}

int Count(const std::vector<Color>& pixels, Color color, int slack = 24) {
  int n = 0;
  for (Color p : pixels) n += Near(p, color, slack);
  return n;
}

TEST_F(RendererContract, ColoursAreTheDesignsOrInHighContrastTheDesktopsKeepingSignalsThatRead) {
  for (bool high_contrast : {false, true}) {
    Show(96, high_contrast);
    Color face = renderer->Desktop(render::kSystemButtonFace);
    Color text = renderer->Desktop(render::kSystemButtonText);
    std::string what = high_contrast ? "high contrast" : "design colours";
    std::vector<Color> signal = PixelsOf(f.signal), plain = PixelsOf(f.plain);
    // The frame's white, or the desktop's face.
    Color back = high_contrast ? face : kWhite;
    EXPECT_EQ(PixelIn(f.signal, 1, 1), back) << what << ": a transparent label shows its container";
    bool red_reads = render::ContrastRatio(kRed, back) >= 3.0;
    EXPECT_GT(Count(signal, kRed), 5) << what << ": the signal colour stays where it reads";
    ASSERT_TRUE(red_reads) << "the desktop's face colour of this test";
    if (high_contrast) {
      EXPECT_EQ(Count(plain, kBlue), 0) << what << ": a plain colour is replaced";
      EXPECT_GT(Count(plain, text), 5) << what << ": by the desktop's text colour";
      EXPECT_EQ(PixelIn(f.top_label, 1, 1), face) << what << ": a label's own background is replaced";
    } else {
      EXPECT_GT(Count(plain, kBlue), 5) << what << ": the design's colour";
      EXPECT_EQ(PixelIn(f.top_label, 1, 1), kRed) << what << ": the label's own background";
    }
  }
}

// A channel's section is locked while a channel runs: what it holds greys,
// but the hot key's running green or stopped red stays; a label switched off
// itself greys whatever its colour.
TEST_F(RendererContract, ALockedFrameGreysItsLabelsButNotTheirSignalColours) {
  Show();
  Color grey = renderer->Desktop(render::kSystemGrayText);
  struct Case {
    const char* what;
    std::function<void()> change;
    const Label* label;
    Color shows, never;
  } cases[] = {
      {"the stopped red in a locked frame", [&] { f.frame.SetEnabled(false); }, &f.signal, kRed, grey},
      {"the running green in a locked frame", [&] { f.signal.SetForeColor(kGreen); }, &f.signal, kGreen,
       grey},
      {"a plain colour in a locked frame", [] {}, &f.plain, grey, kBlue},
      {"a signal label switched off itself",
       [&] {
         f.frame.SetEnabled(true);
         f.signal.SetEnabled(false);
       },
       &f.signal, grey, kGreen},
      {"a plain label in an unlocked frame", [] {}, &f.plain, kBlue, grey},
  };
  for (const Case& c : cases) {
    c.change();
    renderer->Settle();
    std::vector<Color> pixels = PixelsOf(*c.label);
    EXPECT_GT(Count(pixels, c.shows), 5) << c.what;
    // Text drawn in a colour has pixels of that very colour; the edges of
    // text in another blend towards the background and may pass near it.
    EXPECT_EQ(Count(pixels, c.never, 8), 0) << c.what;
  }
}

TEST_F(RendererContract, AssistiveTechnologiesReadTheModelsRolesAndNames) {
  Show();
  struct Case {
    const Control* control;
    AccessibleRole role;
    std::string name;
  } cases[] = {
      {&f.button, AccessibleRole::Button, "Exit"},
      {&f.check, AccessibleRole::CheckBox, "Left"},
      {&f.text, AccessibleRole::Text, "Delay (ms)"},
      {&f.signal, AccessibleRole::Button, "Change the hot key: XXXX"},
      {&f.plain, AccessibleRole::Label, "XXXX"},
  };
  for (const Case& c : cases) {
    std::optional<RendererUnderTest::Accessible> read = renderer->AccessibleOf(*c.control);
    ASSERT_TRUE(read) << c.control->Name() << ": no accessible object";
    EXPECT_EQ(read->role, c.role) << c.control->Name();
    EXPECT_EQ(read->name, c.name) << c.control->Name();
  }
  f.signal.SetCaption("F9");
  renderer->Settle();
  std::optional<RendererUnderTest::Accessible> read = renderer->AccessibleOf(f.signal);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name, "Change the hot key: F9") << "the name follows the caption";
}

TEST_F(RendererContract, AssistiveTechnologiesHearOnlyOfWhatIsOnScreen) {
  Show();
  struct Case {
    const char* what;
    std::function<void()> change;
    const Control* control;
    bool on_screen;
  } cases[] = {
      {"a label covered by a frame", [] {}, &f.behind, false},
      {"a label in the frame", [] {}, &f.plain, true},
      {"the label once the frame is hidden", [&] { f.frame.SetVisible(false); }, &f.behind, true},
      {"a label in the hidden frame", [] {}, &f.plain, false},
      {"the label covered again", [&] { f.frame.SetVisible(true); }, &f.behind, false},
  };
  for (const Case& c : cases) {
    c.change();
    renderer->Settle();
    std::optional<RendererUnderTest::Accessible> read = renderer->AccessibleOf(*c.control);
    ASSERT_TRUE(read) << c.what << ": no accessible object";
    EXPECT_EQ(read->on_screen, c.on_screen) << c.what;
  }
}

}  // namespace
}  // namespace pulsator::contract
