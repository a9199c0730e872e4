#include "window/main_window_design.h"

#include <optional>
#include <string>
#include <vector>

#include "core/colors.h"
#include "core/product.h"
#include "window/pictures.h"

namespace pulsator {
namespace {

using K = ControlKind;

const Font kDefault{"MS Sans Serif", 8.25, false, false};
const Font kSans825B{"MS Sans Serif", 8.25, true, false};
const Font kSans975B{"MS Sans Serif", 9.75, true, false};
const Font kArial825B{"Arial", 8.25, true, false};
const Font kArial975B{"Arial", 9.75, true, false};
const Font kArial12B{"Arial", 12, true, false};
const Font kArial1425BI{"Arial", 14.25, true, true};
const Font kArial1575B{"Arial", 15.75, true, false};
const Font kArial2175{"Arial", 21.75, false, false};
const Font kArial27I{"Arial", 27, false, true};

constexpr Color kSysText = 0x80000012;
constexpr Color kNoColor = 0xFFFFFFFF;  // keep the kind's default

struct Row {
  const char* name;
  K kind;
  const char* container;  // "" = the window
  int tab_index;
  const char* caption;    // caption, or a text box's / combo box's text
  int left, top, width, height;
  const Font* font;
  Color fore = kNoColor;
  Color back = kNoColor;
  bool visible = true;
  bool transparent = false;
  int extra = 0;  // text boxes: MaxLength; buttons: 1 = graphical
};

// Every control of the main window, in the order they are defined (which is
// also their stacking order), under the name of its role. Containers come
// before what they hold. The game-key frame, its controls, "spare_text" and
// "start_button" are never shown and only the game-key list is bound (it
// takes the KeyBoardButtonNr setting); the rest stay because the tab order
// numbers every control, without gaps, in the designed order.
const std::vector<Row>& MainRows() {
  static const std::vector<Row> rows = {
      {"save_button", K::CommandButton, "", 17, "Save", 2640, 4560, 3735, 375, &kSans975B, kNoColor, 0x00C0C0FF, true, false, 1},
      {"start_minimized_box", K::CheckBox, "", 16, "Start minimized", 120, 4680, 2400, 240, &kArial825B},
      {"sound_box", K::CheckBox, "", 15, "Play sound", 120, 4440, 2400, 240, &kArial825B},
      {"game_key.frame", K::Frame, "", 23, "Frame1", 10680, 120, 3600, 3000, &kDefault, kNoColor, kNoColor, false},
      {"game_key.spare_text", K::TextBox, "game_key.frame", 34, "Text4", 120, 2520, 1200, 285, &kDefault, kNoColor, kWhite, false},
      {"game_key.delay_text", K::TextBox, "game_key.frame", 33, "40", 1440, 2520, 600, 285, &kDefault, kNoColor, kWhite, false},
      {"game_key.key_text", K::TextBox, "game_key.frame", 32, "\xC3\xBC", 2160, 2520, 600, 285, &kDefault, kNoColor, kWhite, false},
      {"game_key.window_title_text", K::TextBox, "game_key.frame", 29, "Team Fortress 2", 120, 600, 3000, 285, &kDefault, kNoColor, kWhite},
      {"game_key.hold_box", K::CheckBox, "game_key.frame", 25, "Button:", 120, 1080, 1200, 255, &kDefault},
      {"game_key.key_list", K::ComboBox, "game_key.frame", 24, "Combo2", 1440, 1080, 2000, 315, &kDefault, kNoColor, kWhite},
      {"game_key.count_label", K::Label, "game_key.frame", 35, "0", 120, 1560, 1200, 255, &kDefault, kNoColor, kNoColor, false},
      {"game_key.crouch_label", K::Label, "game_key.frame", 31, "Crouch Button (Game)", 120, 1920, 3000, 255, &kDefault, kNoColor, kNoColor, false, true},
      {"game_key.found_label", K::Label, "game_key.frame", 30, "Found", 120, 960, 1200, 195, &kDefault},
      {"game_key.caption", K::Label, "game_key.frame", 26, "Keyboard Key hold:", 120, 300, 2400, 255, &kDefault},
      {"spare_text", K::TextBox, "", 22, "", 10320, 5760, 1200, 285, &kDefault, kNoColor, kWhite, false},
      {"exit_button", K::CommandButton, "", 0, "&Exit", 6720, 4560, 1575, 375, &kArial975B},
      {"channels_frame", K::Frame, "", 18, "", 2400, 480, 8400, 3960, &kDefault},
      {"left.enabled_image", K::PictureBox, "channels_frame", 49, "", 8280, 120, 2325, 1755, &kDefault, kNoColor, kNoColor, false},
      {"right.enabled_image", K::PictureBox, "channels_frame", 48, "", 8280, 1920, 2310, 1755, &kDefault, kNoColor, kNoColor, false},
      {"right.disabled_image", K::PictureBox, "channels_frame", 47, "", 10680, 1920, 2310, 1755, &kDefault, kNoColor, kNoColor, false},
      {"left.disabled_image", K::PictureBox, "channels_frame", 46, "", 10680, 120, 2325, 1755, &kDefault, kNoColor, kNoColor, false},
      {"left.enable_box", K::CheckBox, "channels_frame", 1, "Left Mouse-Button auto-fire", 0, 360, 4500, 300, &kArial12B},
      {"right.enable_box", K::CheckBox, "channels_frame", 8, "Right Mouse-Button auto-fire", 0, 2280, 4500, 300, &kArial12B, 0x00000000},
      {"right.section", K::Frame, "channels_frame", 41, "Right Mouse-Button", 0, 2040, 8055, 1815, &kSans975B, kNoColor, kWhite, false},
      {"right.edit_button", K::CommandButton, "right.section", 10, "..", 120, 960, 255, 255, &kDefault, kNoColor, kWhite, true, false, 1},
      {"right.hold_box", K::CheckBox, "right.section", 14, "Button down between the clicks", 2520, 1290, 3495, 255, &kArial825B, kNoColor, kWhite},
      {"right.key_list", K::ComboBox, "right.section", 12, "Combo3", 390, 840, 2000, 360, &kSans975B, kNoColor, 0x00E0E0E0},
      {"right.capture_box", K::TextBox, "right.section", 11, "Press Key here..", 390, 1230, 2000, 300, &kSans975B, kNoColor, kWhite, false},
      {"right.interval_text", K::TextBox, "right.section", 9, "0000", 3600, 570, 600, 300, &kArial825B, kNoColor, kWhite, true, false, 4},
      {"right.interval_slider", K::HScrollBar, "right.section", 13, "", 2520, 930, 3495, 255, &kDefault},
      {"right.delay_caption", K::Label, "right.section", 50, "Delay (ms):", 2520, 600, 1050, 240, &kSans825B, kGrey, kNoColor, true, true},
      {"right.hotkey_caption", K::Label, "right.section", 44, "Hotkey:", 120, 600, 900, 240, &kSans825B, kGrey, kNoColor, true, true},
      {"right.hotkey_label", K::Label, "right.section", 43, " Pause (Key)", 390, 840, 2100, 720, &kArial1575B, kStoppedRed, kNoColor, true, true},
      {"right.rate_caption", K::Label, "right.section", 42, "TimesPerSecond", 4260, 600, 1800, 240, &kSans825B, kGrey, kNoColor, true, true},
      {"left.section", K::Frame, "channels_frame", 36, "Left Mouse Button", 0, 0, 8055, 1935, &kSans975B, kNoColor, kWhite, false},
      {"left.edit_button", K::CommandButton, "left.section", 3, "..", 120, 1080, 255, 255, &kDefault, kNoColor, kWhite, true, false, 1},
      {"left.hold_box", K::CheckBox, "left.section", 7, "Button down between the clicks", 2520, 1410, 3495, 255, &kArial825B, kNoColor, kWhite},
      {"left.interval_slider", K::HScrollBar, "left.section", 6, "", 2520, 1050, 3495, 255, &kDefault},
      {"left.key_list", K::ComboBox, "left.section", 5, "Combo1", 390, 960, 2000, 360, &kSans975B, kNoColor, 0x00E0E0E0},
      {"left.capture_box", K::TextBox, "left.section", 4, "Press Key here..", 390, 1350, 2000, 300, &kSans975B, kNoColor, kWhite, false},
      {"left.interval_text", K::TextBox, "left.section", 2, "0000", 3600, 690, 600, 300, &kArial825B, kNoColor, kWhite, true, false, 4},
      {"left.rate_caption", K::Label, "left.section", 40, "TimesPerSecond", 4260, 720, 1800, 240, &kSans825B, kGrey, kNoColor, true, true},
      {"left.hotkey_label", K::Label, "left.section", 39, " Pause (Key)", 390, 960, 2100, 720, &kArial1575B, kStoppedRed, kNoColor, true, true},
      {"left.delay_caption", K::Label, "left.section", 38, "Delay (ms):", 2520, 720, 1050, 240, &kSans825B, kGrey, kNoColor, true, true},
      {"left.hotkey_caption", K::Label, "left.section", 37, "Hotkey:", 120, 720, 900, 240, &kSans825B, kGrey, kNoColor, true, true},
      {"start_button", K::CommandButton, "channels_frame", 19, "&Start", 6000, 3480, 1200, 375, &kSans825B, kNoColor, kNoColor, false},
      {"right.disabled_label", K::Label, "channels_frame", 52, "Disabled", 2400, 2640, 6375, 975, &kArial27I, kGrey, kNoColor, true, true},
      {"left.disabled_label", K::Label, "channels_frame", 51, "Disabled", 2400, 840, 6375, 975, &kArial27I, kGrey, kNoColor, true, true},
      {"right.indicator", K::PictureBox, "", 27, "", 0, 2520, 2415, 1815, &kDefault},
      {"left.indicator", K::PictureBox, "", 28, "", 0, 600, 2415, 1815, &kDefault},
      {"web_address_label", K::Label, "", 53, kMakerAddress, 120, 4920, 4500, 240, &kDefault, kGrey, kNoColor, true, true},
      {"preview_label", K::Label, "", 45, "Autofire preview", 5130, -30, 3375, 645, &kArial2175, kRunningGreen, 0x00C0FFC0, false},
      {"running_label", K::Label, "", 21, "RUNNING..", 6840, 120, 1695, 615, &kArial1425BI, kRunningGreen, kNoColor, false, true},
      {"heading_label", K::Label, "", 20, kHeading, 240, 120, 4500, 375, &kArial12B, kStoppedRed, kNoColor, true, true},
  };
  return rows;
}

using R = AccessibleRole;

// How assistive technologies name each control where its own caption does
// not say it (a text box or slider is named by the caption before it; a
// clickable label is a button or link that says what it does). Every other
// control is named by its caption and has the role of its kind.
struct AccessibleRow {
  const char* name;
  std::optional<AccessibleRole> role;
  const char* own_name;       // "" = none
  bool then_caption;          // the caption follows the own name
  const char* labelled_by;    // "" = none
  const char* description;    // "" = none
};

const std::vector<AccessibleRow>& AccessibleRows() {
  static const std::vector<AccessibleRow> rows = {
      {"left.hotkey_label", R::Button, "Change the left hot key", true, "", ""},
      {"right.hotkey_label", R::Button, "Change the right hot key", true, "", ""},
      {"left.edit_button", {}, "Change the left hot key", false, "", ""},
      {"right.edit_button", {}, "Change the right hot key", false, "", ""},
      {"left.key_list", {}, "", false, "left.hotkey_caption", ""},
      {"right.key_list", {}, "", false, "right.hotkey_caption", ""},
      {"left.capture_box", {}, "", false, "left.hotkey_caption", ""},
      {"right.capture_box", {}, "", false, "right.hotkey_caption", ""},
      {"left.interval_text", {}, "", false, "left.delay_caption", ""},
      {"right.interval_text", {}, "", false, "right.delay_caption", ""},
      {"left.interval_slider", {}, "", false, "left.delay_caption", ""},
      {"right.interval_slider", {}, "", false, "right.delay_caption", ""},
      {"left.disabled_label", {}, "Left mouse button", true, "", ""},
      {"right.disabled_label", {}, "Right mouse button", true, "", ""},
      {"web_address_label", R::Link, "", false, "", "Starts the online update"},
      {"channels_frame", {}, "Mouse buttons", false, "", ""},
      {"left.indicator", {}, "Left mouse button", false, "", ""},
      {"right.indicator", {}, "Right mouse button", false, "", ""},
      {"left.enabled_image", {}, "Left mouse button enabled", false, "", ""},
      {"right.enabled_image", {}, "Right mouse button enabled", false, "", ""},
      {"left.disabled_image", {}, "Left mouse button disabled", false, "", ""},
      {"right.disabled_image", {}, "Right mouse button disabled", false, "", ""},
      // Never shown; named all the same, so that no control is a nameless filler.
      {"spare_text", {}, "Unused", false, "", ""},
      {"game_key.spare_text", {}, "Unused", false, "", ""},
      {"game_key.delay_text", {}, "Game key delay", false, "", ""},
      {"game_key.key_text", {}, "Game key", false, "", ""},
      {"game_key.window_title_text", {}, "Game window title", false, "", ""},
      {"game_key.key_list", {}, "", false, "game_key.caption", ""},
  };
  return rows;
}

Control& AddControl(Form& form, const Row& row, Control* container) {
  switch (row.kind) {
    case K::CommandButton: return form.Add<CommandButton>(row.name, container);
    case K::CheckBox: return form.Add<CheckBox>(row.name, container);
    case K::ComboBox: return form.Add<ComboBox>(row.name, container);
    case K::TextBox: return form.Add<TextBox>(row.name, container);
    case K::Frame: return form.Add<Frame>(row.name, container);
    case K::HScrollBar: return form.Add<HScrollBar>(row.name, container);
    case K::PictureBox: return form.Add<PictureBox>(row.name, container);
    case K::Label:
    case K::Form: break;
  }
  return form.Add<Label>(row.name, container);
}

void Apply(Control& c, const Row& row) {
  c.Move(row.left, row.top, row.width, row.height);
  c.SetFont(*row.font);
  c.SetVisible(row.visible);
  c.SetTransparentBackground(row.transparent);
  if (row.back != kNoColor) c.SetBackColor(row.back);
  if (row.kind == K::TextBox || row.kind == K::ComboBox)
    c.SetBackColor(row.back != kNoColor ? row.back : kWhite);
  c.SetForeColor(row.fore != kNoColor ? row.fore : kSysText);
  switch (row.kind) {
    case K::TextBox: {
      auto& t = static_cast<TextBox&>(c);
      t.SetText(row.caption);
      t.SetMaxLength(row.extra);
      break;
    }
    case K::ComboBox:
      static_cast<ComboBox&>(c).SetText(row.caption);
      break;
    case K::CommandButton:
      static_cast<CommandButton&>(c).SetGraphical(row.extra == 1);
      c.SetCaption(row.caption);
      break;
    default:
      c.SetCaption(row.caption);
  }
}

}  // namespace

std::unique_ptr<Form> BuildMainWindow() {
  auto form = std::make_unique<Form>("main_window");
  form->Move(0, 0, kMainClientWidth, kMainClientHeight);
  form->SetFont(kDefault);
  form->SetIcon(AppIcon());
  form->SetSignalColors({kRunningGreen, kStoppedRed, kGrey});
  for (const Row& row : MainRows()) {
    Control* container = *row.container ? form->Find(row.container) : form.get();
    Control& control = AddControl(*form, row, container);
    Apply(control, row);
    control.SetTabIndex(row.tab_index);
  }

  for (const AccessibleRow& row : AccessibleRows()) {
    Control& control = form->Get<Control>(row.name);
    if (row.role) control.SetRole(*row.role);
    control.SetAccessible({row.own_name, row.then_caption,
                           *row.labelled_by ? &form->Get<Control>(row.labelled_by) : nullptr,
                           row.description});
  }

  form->Get<PictureBox>("left.indicator").SetPicture(MousePicture(MouseSide::Left, ButtonLook::Red));
  form->Get<PictureBox>("right.indicator").SetPicture(MousePicture(MouseSide::Right, ButtonLook::Red));
  form->Get<PictureBox>("left.disabled_image").SetPicture(MousePicture(MouseSide::Left, ButtonLook::Dark));
  form->Get<PictureBox>("right.disabled_image").SetPicture(MousePicture(MouseSide::Right, ButtonLook::Dark));
  return form;
}

}  // namespace pulsator
