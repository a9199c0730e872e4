// Choosing a channel's hot key: by pressing it (with an optional modifier) in
// the capture box, or by picking a row of the key list.
#include <exception>
#include <string>

#include "hotkeys/mod_hot_key.h"
#include "window/form1.h"

namespace pulsator {
namespace {

constexpr int kVkControl = 17;
constexpr int kVkMenu = 18;
const char* const kPressKey = "Press Key here..";

}  // namespace

void Form1::SetKeyEditMode(bool Editing, bool RightButton) {
  CommandButton& dots = RightButton ? ClickLabelBtn2 : ClickLabelBtn1;
  Label& label = RightButton ? Label5 : Label10;
  ComboBox& list = RightButton ? Combo3 : Combo1;
  TextBox& box = RightButton ? Text3 : Text2;
  const std::string& prefix = RightButton ? RightSpecialKeyDesc : LeftSpecialKeyDesc;

  dots.SetVisible(!Editing);
  // With no row selected there is no name to show: the caption stays.
  try {
    label.SetCaption(prefix + list.List(list.ListIndex()));
  } catch (const ControlError&) {
  }
  list.SetVisible(Editing);
  label.SetVisible(!Editing);
  box.SetVisible(Editing);
  if (!SaveBtn.Visible()) {
    SaveBtn.SetVisible(!Editing);
    HotkeysChanged = !Editing;
  }
}

std::uint8_t Form1::ModifierFromShift(int Shift, std::string& Prefix) {
  switch (Shift) {
    case 0: Prefix = ""; return 0;
    case 1: Prefix = "Shift + "; return kModShift;
    case 2: Prefix = "CTRL + "; return kModControl;
    case 4: Prefix = " Alt + "; return kModAlt;
    case 6: Prefix = "Alt + "; return kModAlt;
    default: return 0;  // other combinations keep the prefix
  }
}

void Form1::OpenKeyEdit(bool RightButton) {
  // The key being chosen must be free to press.
  modHotKey.UnregisterHotkeys();
  SetKeyEditMode(true, RightButton);
  TextBox& box = RightButton ? Text3 : Text2;
  box.SetText(kPressKey);
  Window().SetFocus(&box);
}

void Form1::Label10_Click() { OpenKeyEdit(false); }
void Form1::ClickLabelBtn1_Click() { OpenKeyEdit(false); }
void Form1::Label5_Click() { OpenKeyEdit(true); }
void Form1::ClickLabelBtn2_Click() {
  OpenKeyEdit(true);
  ClickLabelBtn2.SetVisible(false);
}

void Form1::Combo1_Click() { SetKeyEditMode(false, false); }
void Form1::Combo1_Change() { SetKeyEditMode(false, false); }
void Form1::Combo3_Click() { SetKeyEditMode(false, true); }
void Form1::Combo3_Change() { SetKeyEditMode(false, true); }

void Form1::Combo1_Scroll() {
  if (Combo1.Visible()) HotkeysChanged = true;
  SaveBtn.SetVisible(true);
}

void Form1::CaptureKey(bool RightButton, int& KeyCode, int Shift) {
  ComboBox& list = RightButton ? Combo3 : Combo1;
  ComboBox& other = RightButton ? Combo1 : Combo3;
  std::uint8_t& special = RightButton ? RightSpecialKey : LeftSpecialKey;
  std::string& prefix = RightButton ? RightSpecialKeyDesc : LeftSpecialKeyDesc;

  int found = -1;
  for (int i = 0; i < list.ListCount(); ++i)
    if (list.ItemData(i) == KeyCode) {
      found = i;
      break;
    }
  if (found < 0) {
    if (RightButton) KeyCode = 0;
    return;
  }
  // The other channel's key is taken; with no row selected there it has none.
  if (other.ListIndex() >= 0 && other.ItemData(other.ListIndex()) == KeyCode) {
    platform.MessageBox(RightButton ? "Already in use for the left Mouse-Button!"
                                    : "Already in use for the Right Mouse-Button!",
                        "Already in use", MessageIcon::Information);
    return;
  }
  // Its Click returns the area to display mode (with the old prefix).
  list.SetListIndex(found);
  special = 0;
  if (KeyCode != kVkControl && KeyCode != kVkMenu) special = ModifierFromShift(Shift, prefix);
  if (Shift == 0) SetKeyEditMode(false, RightButton);
  if (RightButton) KeyCode = 0;
}

void Form1::Text2_KeyDown(int& KeyCode, int Shift) { CaptureKey(false, KeyCode, Shift); }
void Form1::Text3_KeyDown(int& KeyCode, int Shift) { CaptureKey(true, KeyCode, Shift); }

void Form1::Text2_GotFocus() {
  Text2.SetSelection(0, static_cast<int>(Text2.Text().size()));
}

void Form1::Text3_Change() {
  Text3.SetSelection(0, static_cast<int>(Text3.Text().size()));
}

}  // namespace pulsator
