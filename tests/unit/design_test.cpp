// The window as designed: what start-up and the back ends rely on.
#include "window/main_window_design.h"

#include <gtest/gtest.h>

#include "platform/render_rules.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pulsator {
namespace {

TEST(DesignTest, EveryControlIsBuiltInItsContainerWithItsDesignState) {
  auto form = BuildMainWindow();
  EXPECT_EQ(form->Controls().size(), 54u);
  struct Case {
    const char* name;
    const char* container;
    bool visible;
    bool shown;  // visible with every container up to the window
  } cases[] = {
      {"game_key.frame", "main_window", false, false},
      {"game_key.key_list", "game_key.frame", true, false},
      {"spare_text", "main_window", false, false},
      {"start_button", "channels_frame", false, false},
      {"left.section", "channels_frame", false, false},
      {"right.section", "channels_frame", false, false},
      {"left.hotkey_label", "left.section", true, false},
      {"right.capture_box", "right.section", false, false},
      {"running_label", "main_window", false, false},
      {"preview_label", "main_window", false, false},
      {"left.enabled_image", "channels_frame", false, false},
      {"left.enable_box", "channels_frame", true, true},
      {"right.disabled_label", "channels_frame", true, true},
      {"left.indicator", "main_window", true, true},
      {"web_address_label", "main_window", true, true},
  };
  for (const Case& c : cases) {
    Control* control = form->Find(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->Container()->Name(), c.container) << c.name;
    EXPECT_EQ(control->Visible(), c.visible) << c.name;
    EXPECT_EQ(control->ShownOnScreen(), c.shown) << c.name;
    EXPECT_EQ(control->UsableOnScreen(), c.shown) << c.name;
  }
  // The timers belong to the engine and the interval controls, not to the window.
  for (const char* name :
       {"left.click_timer", "right.click_timer", "feedback_timer", "preview_timer"})
    EXPECT_EQ(form->Find(name), nullptr) << name;
  EXPECT_EQ(form->Get<TextBox>("left.interval_text").MaxLength(), 4);
  EXPECT_EQ(form->Get<Label>("right.hotkey_label").Caption(), " Pause (Key)");
  EXPECT_EQ(form->Get<CommandButton>("exit_button").Caption(), "&Exit");
}

TEST(DesignTest, TabOrderIsTheDesignedOrderOfEveryControl) {
  auto form = BuildMainWindow();
  const std::vector<std::string> expected = {
      "exit_button", "left.enable_box", "left.interval_text", "left.edit_button",
      "left.capture_box", "left.key_list", "left.interval_slider", "left.hold_box",
      "right.enable_box", "right.interval_text", "right.edit_button", "right.capture_box",
      "right.key_list", "right.interval_slider", "right.hold_box", "sound_box",
      "start_minimized_box", "save_button", "channels_frame", "start_button", "heading_label",
      "running_label", "spare_text", "game_key.frame", "game_key.key_list", "game_key.hold_box",
      "game_key.caption", "right.indicator", "left.indicator", "game_key.window_title_text",
      "game_key.found_label", "game_key.crouch_label", "game_key.key_text",
      "game_key.delay_text", "game_key.spare_text", "game_key.count_label", "left.section",
      "left.hotkey_caption", "left.delay_caption", "left.hotkey_label", "left.rate_caption",
      "right.section", "right.rate_caption", "right.hotkey_label", "right.hotkey_caption",
      "preview_label", "left.disabled_image", "right.disabled_image", "right.enabled_image",
      "left.enabled_image", "right.delay_caption", "left.disabled_label",
      "right.disabled_label", "web_address_label"};
  std::vector<const Control*> ordered;
  for (const auto& c : form->Controls()) ordered.push_back(c.get());
  std::stable_sort(ordered.begin(), ordered.end(), [](const Control* a, const Control* b) {
    return a->TabIndex() < b->TabIndex();
  });
  std::vector<std::string> names;
  for (size_t i = 0; i < ordered.size(); ++i) {
    names.push_back(ordered[i]->Name());
    // Numbered 0, 1, 2, ... without gaps or repeats.
    EXPECT_EQ(ordered[i]->TabIndex(), static_cast<int>(i)) << ordered[i]->Name();
  }
  EXPECT_EQ(names, expected);
}

TEST(DesignTest, EachControlHasTheAccessibleRoleAndNameThatSayWhatItIs) {
  auto form = BuildMainWindow();
  form->Get<Label>("left.hotkey_label").SetCaption("F8");
  form->Get<Label>("right.rate_caption").SetCaption("Click every: 0.5 sec.");
  using R = AccessibleRole;
  struct Case {
    const char* control;
    AccessibleRole role;
    const char* name;
  } cases[] = {
      {"left.hotkey_label", R::Button, "Change the left hot key: F8"},
      {"right.hotkey_label", R::Button, "Change the right hot key: Pause (Key)"},
      {"left.edit_button", R::Button, "Change the left hot key"},
      {"web_address_label", R::Link, "www.pulsator.example"},
      {"left.interval_text", R::Text, "Delay (ms)"},
      {"right.interval_slider", R::ScrollBar, "Delay (ms)"},
      {"left.key_list", R::ComboBox, "Hotkey"},
      {"right.capture_box", R::Text, "Hotkey"},
      {"left.hotkey_caption", R::Label, "Hotkey"},
      {"right.delay_caption", R::Label, "Delay (ms)"},
      {"right.rate_caption", R::Label, "Click every: 0.5 sec."},
      {"running_label", R::Label, "RUNNING.."},
      {"left.disabled_label", R::Label, "Left mouse button: Disabled"},
      {"right.disabled_label", R::Label, "Right mouse button: Disabled"},
      {"exit_button", R::Button, "Exit"},
      {"left.enable_box", R::CheckBox, "Left Mouse-Button auto-fire"},
      {"left.section", R::Group, "Left Mouse Button"},
      {"channels_frame", R::Group, "Mouse buttons"},
      {"right.indicator", R::Picture, "Right mouse button"},
  };
  for (const auto& c : cases) {
    const Control& control = form->Get<Control>(c.control);
    EXPECT_EQ(control.Role(), c.role) << c.control;
    EXPECT_EQ(control.AccessibleName(), c.name) << c.control;
  }
  EXPECT_EQ(form->Get<Label>("web_address_label").AccessibleDescription(), "Starts the online update");
}

TEST(DesignTest, NoControlIsANamelessFiller) {
  auto form = BuildMainWindow();
  for (const auto& c : form->Controls()) {
    EXPECT_NE(c->Role(), AccessibleRole::None) << c->Name();
    EXPECT_FALSE(c->AccessibleName().empty()) << c->Name();
  }
}

TEST(DesignTest, TheHotKeyLabelsAndTheWebAddressAreReachedByTabInTheDesignedOrder) {
  auto form = BuildMainWindow();
  // Both channels shown, in display mode (the key lists hidden), as start-up leaves them.
  for (const char* name : {"left.section", "right.section"}) form->Get<Frame>(name).SetVisible(true);
  for (const char* name : {"left.key_list", "right.key_list"}) form->Get<ComboBox>(name).SetVisible(false);
  form->SetFocus(&form->Get<CommandButton>("exit_button"));
  std::vector<std::string> walked;
  while (walked.size() < 60) {  // once round, back to the first
    Control* next = form->NextInTabOrder();
    ASSERT_NE(next, nullptr);
    walked.push_back(next->Name());
    if (next->Name() == "exit_button") break;
    form->SetFocus(next);
  }
  const std::vector<std::string> expected = {
      "left.enable_box", "left.interval_text", "left.edit_button", "left.interval_slider",
      "left.hold_box", "right.enable_box", "right.interval_text", "right.edit_button",
      "right.interval_slider", "right.hold_box", "sound_box", "start_minimized_box",
      "save_button", "left.hotkey_label", "right.hotkey_label", "web_address_label", "exit_button"};
  EXPECT_EQ(walked, expected);
}

TEST(DesignTest, IndicatorsStartWithRedImagesAndHoldersWithDarkOnes) {
  auto form = BuildMainWindow();
  auto& left = form->Get<PictureBox>("left.indicator");
  auto& dark_left = form->Get<PictureBox>("left.disabled_image");
  ASSERT_TRUE(left.GetPicture());
  ASSERT_TRUE(dark_left.GetPicture());
  EXPECT_EQ(left.GetPicture()->width, 155);
  EXPECT_EQ(form->Get<PictureBox>("right.indicator").GetPicture()->width, 154);
  EXPECT_EQ(left.GetPicture()->height, 117);
  EXPECT_FALSE(form->Get<PictureBox>("left.enabled_image").GetPicture());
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

// Switching a channel off hides its section, which uncovers the "Disabled"
// label lying beneath it in the same frame.
TEST(DesignTest, EachSectionCoversItsDisabledLabel) {
  auto form = BuildMainWindow();
  for (const char* side : {"left.", "right."}) {
    SCOPED_TRACE(side);
    const auto& section = form->Get<Frame>(std::string(side) + "section");
    const auto& label = form->Get<Label>(std::string(side) + "disabled_label");
    EXPECT_EQ(label.Caption(), "Disabled");
    EXPECT_TRUE(label.Visible());
    ASSERT_EQ(label.Container(), section.Container());
    // Its text starts inside the section; the label's box runs on past the
    // section's right edge, where the frame cuts it off.
    EXPECT_GE(label.Left(), section.Left());
    EXPECT_LT(label.Left(), section.Left() + section.Width());
    EXPECT_GE(label.Top(), section.Top());
    EXPECT_LE(label.Top() + label.Height(), section.Top() + section.Height());
  }
}

// What assistive technologies hear of: with a section shown its "Disabled"
// label is covered, and every other control on screen is seen.
TEST(DesignTest, OnlyTheDisabledLabelsOfShownSectionsAreCovered) {
  auto form = BuildMainWindow();
  for (bool left_on : {false, true})
    for (bool right_on : {false, true}) {
      form->Get<Frame>("left.section").SetVisible(left_on);
      form->Get<Frame>("right.section").SetVisible(right_on);
      for (const auto& c : form->Controls()) {
        bool covered = (c->Name() == "left.disabled_label" && left_on) ||
                       (c->Name() == "right.disabled_label" && right_on);
        EXPECT_EQ(render::SeenOnScreen(*form, *c), c->ShownOnScreen() && !covered)
            << c->Name() << " with the left section " << (left_on ? "shown" : "hidden")
            << ", the right " << (right_on ? "shown" : "hidden");
      }
    }
}

}  // namespace
}  // namespace pulsator
