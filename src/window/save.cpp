// The Save command and the handlers that only mark the settings as unsaved.
#include <cstdlib>
#include <exception>
#include <string>

#include "hotkeys/mod_hot_key.h"
#include "settings/ini.h"
#include "window/form1.h"
#include "window/step.h"

namespace pulsator {
namespace {


// The area's caption from its current prefix and row; with no row it stays.
void ShowDescription(Label& label, const std::string& prefix, const ComboBox& list) {
  try {
    label.SetCaption(prefix + list.List(list.ListIndex()));
  } catch (const ControlError&) {
  }
}

// A selected row whose code can be registered as a hot key.
bool NamesAKey(const ComboBox& list) {
  if (list.ListIndex() < 0) return false;
  std::int32_t code = list.ItemData(list.ListIndex());
  return code >= 0 && code <= 255;
}

}  // namespace

void Form1::SaveBtn_Click() {
  auto write = [this](const char* key, const std::string& value) {
    Step([&] { Ini::WriteIniValue(platform, "Settings", key, value, IniFile, true); });
  };

  // A capture with a modifier held leaves the caption with the old prefix;
  // the check compares the hot keys as they will be registered.
  ShowDescription(Label10, LeftSpecialKeyDesc, Combo1);
  ShowDescription(Label5, RightSpecialKeyDesc, Combo3);
  if (Label5.Caption() == Label10.Caption()) {
    platform.MessageBox("You used the same Hotkey twice!", "Wrong Keybindings!",
                        MessageIcon::Critical);
    return;
  }

  write("IntervalLeft", std::to_string(HScroll1.Value()));
  write("IntervalRight", std::to_string(HScroll2.Value()));
  write("Beep", std::to_string(BeepSoundCheck.Value()));
  write("Minimized", std::to_string(StartMin.Value()));
  write("ButtonNr", std::to_string(Combo1.ListIndex()));
  write("RightButtonNr", std::to_string(Combo3.ListIndex()));
  write("LeftButtonSpecialKey", std::to_string(LeftSpecialKey));
  write("LeftButtonSpecialKeyDesc", LeftSpecialKeyDesc);
  write("RightButtonSpecialKey", std::to_string(RightSpecialKey));
  write("RightButtonSpecialKeyDesc", RightSpecialKeyDesc);
  write("RightButtonHold", std::to_string(HoldRightcheck.Value()));
  write("LeftButtonHold", std::to_string(HoldLeftcheck.Value()));

  // Both hot-key areas back to display mode, so neither is left half-edited.
  Step([&] {
    Text2.SetVisible(false);
    Combo1.SetVisible(false);
    Label10.SetVisible(true);
    ClickLabelBtn1.SetVisible(true);
    Text3.SetVisible(false);
    Combo3.SetVisible(false);
    Label5.SetVisible(true);
    ClickLabelBtn2.SetVisible(true);
  });
  Step([&] { SaveBtn.SetVisible(false); });
  ShowDescription(Label10, LeftSpecialKeyDesc, Combo1);

  write("DisabledLeft", std::to_string(std::abs(Option1.Value() - 1)));
  write("DisabledRight", std::to_string(std::abs(RightButtonOpt.Value() - 1)));

  // Opening key editing releases the hot keys even when the edit leaves
  // HotkeysChanged unset (Save already shown): they are registered again here.
  if (HotkeysChanged || !modHotKey.HotkeysRegistered) {
    modHotKey.UnregisterHotkeys();
    Form_Load();
    return;
  }
  // A channel switched on or off: its hot key follows at once, without the
  // reload (which would stop a running channel).
  bool left_on = Option1.Value() != 0 && NamesAKey(Combo1);
  bool right_on = RightButtonOpt.Value() != 0 && NamesAKey(Combo3);
  if (left_on != LeftHotkeyOn || right_on != RightHotkeyOn) {
    LeftHotkeyOn = left_on;
    RightHotkeyOn = right_on;
    modHotKey.UnregisterHotkeys();
    Step([&] {
      modHotKey.RegisterHotkeys(LeftHotkeyOn, LeftHotkeyCode, LeftSpecialKey, RightHotkeyOn,
                                RightHotkeyCode, RightSpecialKey);
    });
  }
}

void Form1::HoldLeftcheck_Click() { SaveBtn.SetVisible(true); }
void Form1::HoldRightcheck_Click() { SaveBtn.SetVisible(true); }
void Form1::StartMin_Click() { SaveBtn.SetVisible(true); }
void Form1::Combo2_Click() { SaveBtn.SetVisible(true); }

}  // namespace pulsator
