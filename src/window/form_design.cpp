#include "window/form_design.h"

#include <string>
#include <vector>

#include "window/colors.h"
#include "window/pictures.h"
#include "window/product.h"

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
  const char* caption;    // caption, or a text box's / combo box's text
  int left, top, width, height;
  const Font* font;
  Color fore = kNoColor;
  Color back = kNoColor;
  bool visible = true;
  bool transparent = false;
  int extra = 0;  // timers: interval; text boxes: MaxLength; buttons: 1 = graphical
};

// In the order the controls are defined.
const std::vector<Row>& MainRows() {
  static const std::vector<Row> rows = {
      {"SaveBtn", K::CommandButton, "", "Save", 2640, 4560, 3735, 375, &kSans975B, kNoColor, 0x00C0C0FF, true, false, 1},
      {"KlickSpeedTimer", K::Timer, "", "", 0, 0, 0, 0, &kDefault, kNoColor, kNoColor, true, false, 0},
      {"Timer1", K::Timer, "", "", 0, 0, 0, 0, &kDefault, kNoColor, kNoColor, true, false, 1000},
      {"BeepTimer", K::Timer, "", "", 0, 0, 0, 0, &kDefault, kNoColor, kNoColor, true, false, 250},
      {"Timer2", K::Timer, "", "", 0, 0, 0, 0, &kDefault, kNoColor, kNoColor, true, false, 1000},
      {"StartMin", K::CheckBox, "", "Start minimized", 120, 4680, 2400, 240, &kArial825B},
      {"BeepSoundCheck", K::CheckBox, "", "Play sound", 120, 4440, 2400, 240, &kArial825B},
      {"Frame1", K::Frame, "", "Frame1", 10680, 120, 3600, 3000, &kDefault, kNoColor, kNoColor, false},
      {"Text4", K::TextBox, "Frame1", "Text4", 120, 2520, 1200, 285, &kDefault, kNoColor, kWhite, false},
      {"DonKeyTXT", K::TextBox, "Frame1", "40", 1440, 2520, 600, 285, &kDefault, kNoColor, kWhite, false},
      {"GameHotkeyTxt", K::TextBox, "Frame1", "\xC3\xBC", 2160, 2520, 600, 285, &kDefault, kNoColor, kWhite, false},
      {"WindowCapt", K::TextBox, "Frame1", "Team Fortress 2", 120, 600, 3000, 285, &kDefault, kNoColor, kWhite},
      {"KeyBCheck", K::CheckBox, "Frame1", "Button:", 120, 1080, 1200, 255, &kDefault},
      {"Combo2", K::ComboBox, "Frame1", "Combo2", 1440, 1080, 2000, 315, &kDefault, kNoColor, kWhite},
      {"Label4", K::Label, "Frame1", "0", 120, 1560, 1200, 255, &kDefault, kNoColor, kNoColor, false},
      {"Label9", K::Label, "Frame1", "Crouch Button (Game)", 120, 1920, 3000, 255, &kDefault, kNoColor, kNoColor, false, true},
      {"WindowCaptFound", K::Label, "Frame1", "Found", 120, 960, 1200, 195, &kDefault},
      {"Label3", K::Label, "Frame1", "Keyboard Key hold:", 120, 300, 2400, 255, &kDefault},
      {"Text1", K::TextBox, "", "", 10320, 5760, 1200, 285, &kDefault, kNoColor, kWhite, false},
      {"Ende", K::CommandButton, "", "&Exit", 6720, 4560, 1575, 375, &kArial975B},
      {"Frame3", K::Frame, "", "", 2400, 480, 8400, 3960, &kDefault},
      {"EnablePicLeft", K::PictureBox, "Frame3", "", 8280, 120, 2325, 1755, &kDefault, kNoColor, kNoColor, false},
      {"EnablePicRight", K::PictureBox, "Frame3", "", 8280, 1920, 2310, 1755, &kDefault, kNoColor, kNoColor, false},
      {"DisablPicRight", K::PictureBox, "Frame3", "", 10680, 1920, 2310, 1755, &kDefault, kNoColor, kNoColor, false},
      {"DisablPicLeft", K::PictureBox, "Frame3", "", 10680, 120, 2325, 1755, &kDefault, kNoColor, kNoColor, false},
      {"Option1", K::CheckBox, "Frame3", "Left Mouse-Button auto-fire", 0, 360, 4500, 300, &kArial12B},
      {"RightButtonOpt", K::CheckBox, "Frame3", "Right Mouse-Button auto-fire", 0, 2280, 4500, 300, &kArial12B, 0x00000000},
      {"Frame4", K::Frame, "Frame3", "Right Mouse-Button", 0, 2040, 8055, 1815, &kSans975B, kNoColor, kWhite, false},
      {"ClickLabelBtn2", K::CommandButton, "Frame4", "..", 120, 960, 255, 255, &kDefault, kNoColor, kWhite, true, false, 1},
      {"HoldRightcheck", K::CheckBox, "Frame4", "Button down between the clicks", 2520, 1290, 3495, 255, &kArial825B, kNoColor, kWhite},
      {"Combo3", K::ComboBox, "Frame4", "Combo3", 390, 840, 2000, 360, &kSans975B, kNoColor, 0x00E0E0E0},
      {"Text3", K::TextBox, "Frame4", "Press Key here..", 390, 1230, 2000, 300, &kSans975B, kNoColor, kWhite, false},
      {"Text5", K::TextBox, "Frame4", "0000", 3600, 570, 600, 300, &kArial825B, kNoColor, kWhite, true, false, 4},
      {"HScroll2", K::HScrollBar, "Frame4", "", 2520, 930, 3495, 255, &kDefault},
      {"Label6", K::Label, "Frame4", "Delay (ms):", 2520, 600, 1050, 240, &kSans825B, kGrey, kNoColor, true, true},
      {"Label1", K::Label, "Frame4", "Hotkey:", 120, 600, 900, 240, &kSans825B, kGrey, kNoColor, true, true},
      {"Label5", K::Label, "Frame4", " Pause (Key)", 390, 840, 2100, 720, &kArial1575B, kStoppedRed, kNoColor, true, true},
      {"TimesPerSecondInfo2", K::Label, "Frame4", "TimesPerSecond", 4260, 600, 1800, 240, &kSans825B, kGrey, kNoColor, true, true},
      {"Frame2", K::Frame, "Frame3", "Left Mouse Button", 0, 0, 8055, 1935, &kSans975B, kNoColor, kWhite, false},
      {"ClickLabelBtn1", K::CommandButton, "Frame2", "..", 120, 1080, 255, 255, &kDefault, kNoColor, kWhite, true, false, 1},
      {"HoldLeftcheck", K::CheckBox, "Frame2", "Button down between the clicks", 2520, 1410, 3495, 255, &kArial825B, kNoColor, kWhite},
      {"HScroll1", K::HScrollBar, "Frame2", "", 2520, 1050, 3495, 255, &kDefault},
      {"Combo1", K::ComboBox, "Frame2", "Combo1", 390, 960, 2000, 360, &kSans975B, kNoColor, 0x00E0E0E0},
      {"Text2", K::TextBox, "Frame2", "Press Key here..", 390, 1350, 2000, 300, &kSans975B, kNoColor, kWhite, false},
      {"ShowIntervalTxt", K::TextBox, "Frame2", "0000", 3600, 690, 600, 300, &kArial825B, kNoColor, kWhite, true, false, 4},
      {"TimesPerSecondInfo", K::Label, "Frame2", "TimesPerSecond", 4260, 720, 1800, 240, &kSans825B, kGrey, kNoColor, true, true},
      {"Label10", K::Label, "Frame2", " Pause (Key)", 390, 960, 2100, 720, &kArial1575B, kStoppedRed, kNoColor, true, true},
      {"Label8", K::Label, "Frame2", "Delay (ms):", 2520, 720, 1050, 240, &kSans825B, kGrey, kNoColor, true, true},
      {"Label11", K::Label, "Frame2", "Hotkey:", 120, 720, 900, 240, &kSans825B, kGrey, kNoColor, true, true},
      {"Start", K::CommandButton, "Frame3", "&Start", 6000, 3480, 1200, 375, &kSans825B, kNoColor, kNoColor, false},
      {"Label12", K::Label, "Frame3", "Disabled", 2400, 2640, 6375, 975, &kArial27I, kGrey, kNoColor, true, true},
      {"Label7", K::Label, "Frame3", "Disabled", 2400, 840, 6375, 975, &kArial27I, kGrey, kNoColor, true, true},
      {"RightPic", K::PictureBox, "", "", 0, 2520, 2415, 1815, &kDefault},
      {"Picture1", K::PictureBox, "", "", 0, 600, 2415, 1815, &kDefault},
      {"www", K::Label, "", kMakerAddress, 120, 4920, 4500, 240, &kDefault, kGrey, kNoColor, true, true},
      {"ClickSpeedLabel", K::Label, "", "Autofire preview", 5130, -30, 3375, 645, &kArial2175, kRunningGreen, 0x00C0FFC0, false},
      {"RunningLabel", K::Label, "", "RUNNING..", 6840, 120, 1695, 615, &kArial1425BI, kRunningGreen, kNoColor, false, true},
      {"Label2", K::Label, "", kHeading, 240, 120, 4500, 375, &kArial12B, kStoppedRed, kNoColor, true, true},
  };
  return rows;
}

const char* const kTabOrder[] = {
    "Ende", "Option1", "ShowIntervalTxt", "ClickLabelBtn1", "Text2", "Combo1", "HScroll1",
    "HoldLeftcheck", "RightButtonOpt", "Text5", "ClickLabelBtn2", "Text3", "Combo3", "HScroll2",
    "HoldRightcheck", "BeepSoundCheck", "StartMin", "SaveBtn", "Frame3", "Start", "Label2",
    "RunningLabel", "Text1", "Frame1", "Combo2", "KeyBCheck", "Label3", "RightPic", "Picture1",
    "WindowCapt", "WindowCaptFound", "Label9", "GameHotkeyTxt", "DonKeyTXT", "Text4", "Label4",
    "Frame2", "Label11", "Label8", "Label10", "TimesPerSecondInfo", "Frame4",
    "TimesPerSecondInfo2", "Label5", "Label1", "ClickSpeedLabel", "DisablPicLeft",
    "DisablPicRight", "EnablePicRight", "EnablePicLeft", "Label6", "Label7", "Label12", "www"};

Control& AddControl(Form& form, const Row& row, Control* container) {
  switch (row.kind) {
    case K::CommandButton: return form.Add<CommandButton>(row.name, container);
    case K::Timer: return form.Add<Timer>(row.name, container);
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
    case K::Timer: {
      auto& t = static_cast<Timer&>(c);
      t.SetEnabled(false);
      t.SetInterval(row.extra);
      break;
    }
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
  auto form = std::make_unique<Form>("Form1");
  form->Move(0, 0, kMainClientWidth, kMainClientHeight);
  form->SetFont(kDefault);
  form->SetIcon(AppIcon());
  for (const Row& row : MainRows()) {
    Control* container = *row.container ? form->Find(row.container) : form.get();
    Apply(AddControl(*form, row, container), row);
  }
  int index = 0;
  for (const char* name : kTabOrder) form->Find(name)->SetTabIndex(index++);

  form->Get<PictureBox>("Picture1").SetPicture(MousePicture(MouseSide::Left, ButtonLook::Red));
  form->Get<PictureBox>("RightPic").SetPicture(MousePicture(MouseSide::Right, ButtonLook::Red));
  form->Get<PictureBox>("DisablPicLeft").SetPicture(MousePicture(MouseSide::Left, ButtonLook::Dark));
  form->Get<PictureBox>("DisablPicRight").SetPicture(MousePicture(MouseSide::Right, ButtonLook::Dark));
  return form;
}

std::unique_ptr<Form> BuildHotkeyWindow() {
  auto form = std::make_unique<Form>("frmTempHotkey");
  form->Move(0, 0, kHotkeyClientWidth, kHotkeyClientHeight);
  form->SetCaption("frmTempHotkey");
  form->SetIcon(AppIcon());
  form->SetVisible(false);
  Label& label = form->Add<Label>("Label1", form.get());
  label.Move(120, 120, 4650, 195);
  label.SetCaption("In dieser Form sollten keine weiteren Aktionen gestartet weerden !");
  return form;
}

}  // namespace pulsator
