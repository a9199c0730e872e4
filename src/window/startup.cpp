// Start-up (also the reload after a hot-key change) and the two ways out.
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "hotkeys/mod_hot_key.h"
#include "settings/ini.h"
#include "window/form1.h"
#include "window/step.h"
#include "window/prev_instanz.h"
#include "window/product.h"

namespace pulsator {
namespace {

// Runs one step of the load; a step that fails (a row the list does not have,
// a value that does not convert) is skipped and the load goes on.

struct Unconvertible : std::exception {};

// A whole decimal number (blanks around it allowed) within [lo, hi].
long ToNumber(const std::string& text, long lo, long hi) {
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  if (b == std::string::npos) throw Unconvertible();
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  if (*first == '+') ++first;
  long value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || value < lo || value > hi) throw Unconvertible();
  return value;
}

std::int16_t ToInt16(const std::string& text) {
  return static_cast<std::int16_t>(ToNumber(text, INT16_MIN, INT16_MAX));
}

std::uint8_t ToByte(const std::string& text) {
  return static_cast<std::uint8_t>(ToNumber(text, 0, 255));
}

std::uint8_t CodeToByte(std::int32_t code) {
  if (code < 0 || code > 255) throw Unconvertible();
  return static_cast<std::uint8_t>(code);
}

}  // namespace

void Form1::Form_Load() {
  auto read = [this](const char* key, const char* def) {
    return Ini::ReadIniValue(platform, "Settings", key, IniFile, def, true);
  };

  Step([&] {
    Window().SetCaption(kWindowTitle);
    BaseTitle = kWindowTitle;
  });
  // The first load moves the "enabled" images out of the indicators, so a
  // picture in the holder marks every later run as a reload.
  const bool FirstLoad = !EnablePicLeft.GetPicture();

  if (FirstLoad) prevInstanz::CheckPrevInstance(platform);

  if (FirstLoad) {
    Step([&] {
      EnablePicLeft.SetPicture(Picture1.GetPicture());
      EnablePicRight.SetPicture(RightPic.GetPicture());
      Picture1.SetPicture(DisablPicLeft.GetPicture());
      RightPic.SetPicture(DisablPicRight.GetPicture());
    });
    Step([&] {
      AppPath = platform.ExecutableDirectory();
      if (AppPath.empty() || (AppPath.back() != '\\' && AppPath.back() != '/'))
        AppPath += static_cast<char>(std::filesystem::path::preferred_separator);
      IniFile = AppPath + platform.ExecutableName() + ".ini";
    });
  }

  Step([&] {
    Combo1.Clear();
    Combo2.Clear();
    Combo3.Clear();
  });
  // A reload stops the click timers; a button held down between ticks is let go first.
  Step([&] { ReleaseHeldButtons(); });
  Step([&] {
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    platform.SetTickPriority(false);
  });
  Step([&] { FillKeyLists(); });
  Step([&] {
    HScroll1.SetMin(10);
    HScroll1.SetMax(10000);
    HScroll2.SetMax(HScroll1.Max());
    HScroll2.SetMin(HScroll1.Min());
  });

  RightHotkeyOn = true;
  LeftHotkeyOn = true;
  Step([&] { if (read("DisabledLeft", "1") != "0") LeftHotkeyOn = false; });
  Step([&] { if (read("DisabledRight", "1") != "0") RightHotkeyOn = false; });
  Step([&] { if (RightHotkeyOn) RightButtonOpt.SetValue(1); });
  Step([&] { if (LeftHotkeyOn) Option1.SetValue(1); });

  Step([&] { Combo1.SetListIndex(ToInt16(read("ButtonNr", "9"))); });
  Step([&] { Combo3.SetListIndex(ToInt16(read("RightButtonNr", "15"))); });
  Step([&] { HoldRightcheck.SetValue(ToInt16(read("RightButtonHold", "1"))); });
  Step([&] { HoldLeftcheck.SetValue(ToInt16(read("LeftButtonHold", "1"))); });

  // A channel whose list names no key that fits a hot key gets none, rather
  // than the code of an earlier load (or 0) behind a caption that says otherwise.
  bool left_key = false, right_key = false;
  Step([&] { Label10.SetCaption(LeftSpecialKeyDesc + Combo1.List(Combo1.ListIndex())); });
  Step([&] {
    LeftHotkeyCode = CodeToByte(Combo1.ItemData(Combo1.ListIndex()));
    left_key = true;
  });
  Step([&] { Combo2.SetListIndex(ToInt16(read("KeyBoardButtonNr", "0"))); });
  Step([&] {
    RightHotkeyCode = CodeToByte(Combo3.ItemData(Combo3.ListIndex()));
    right_key = true;
  });

  Step([&] { HScroll1.SetValue(ToInt16(read("IntervalLeft", "200"))); });
  Step([&] { HScroll2.SetValue(ToInt16(read("IntervalRight", "200"))); });
  Step([&] { if (read("Beep", "1") == "1") BeepSoundCheck.SetValue(1); });
  Step([&] { if (read("Minimized", "0") != "0") StartMin.SetValue(1); });

  // The enable boxes once more: each ends checked exactly when its key is "0".
  Step([&] { Option1.SetValue(read("DisabledLeft", "1") != "0" ? 0 : 1); });
  Step([&] { RightButtonOpt.SetValue(read("DisabledRight", "1") != "0" ? 0 : 1); });

  Step([&] { LeftSpecialKey = ToByte(read("LeftButtonSpecialKey", "0")); });
  Step([&] { LeftSpecialKeyDesc = read("LeftButtonSpecialKeyDesc", ""); });
  Step([&] { Label10.SetCaption(LeftSpecialKeyDesc + Combo1.List(Combo1.ListIndex())); });
  Step([&] { RightSpecialKey = ToByte(read("RightButtonSpecialKey", "0")); });
  Step([&] { RightSpecialKeyDesc = read("RightButtonSpecialKeyDesc", ""); });
  Step([&] { Label5.SetCaption(RightSpecialKeyDesc + Combo3.List(Combo3.ListIndex())); });

  Step([&] { SaveBtn.SetVisible(false); });

  if (FirstLoad && StartMin.Value() == 1) {
    Step([&] {
      Window().SetVisible(true);
      platform.DoEvents();
      Window().SetState(WindowState::Minimized);
    });
  }

  if (RightButtonOpt.Value() == 0 || !right_key) RightHotkeyOn = false;
  if (Option1.Value() == 0 || !left_key) LeftHotkeyOn = false;
  Step([&] {
    modHotKey.RegisterHotkeys(LeftHotkeyOn, LeftHotkeyCode, LeftSpecialKey, RightHotkeyOn,
                              RightHotkeyCode, RightSpecialKey);
  });
  HotkeysChanged = false;
}

void Form1::Form_Unload(int& /*Cancel*/) {
  Step([&] { modHotKey.UnregisterHotkeys(); });
  Step([&] { modHotKey.frmTempHotkey_Unload(); });
  // Ending stops the click timers; a held button must not stay down in the system.
  Step([&] { ReleaseHeldButtons(); });
  platform.EndProcess();
}

void Form1::Ende_Click() {
  Step([&] { modHotKey.UnregisterHotkeys(); });
  Step([&] { ReleaseHeldButtons(); });
  platform.EndProcess();
}

}  // namespace pulsator
