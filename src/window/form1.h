// The main window: its controls (built from the design table), the state it
// shares between its parts, and every event handler. The handlers are defined
// beside the subsystem they belong to:
//   engine/            start/stop, click ticks, beep feedback
//   hotkeys/           key lists, hot-key capture
//   window/            start-up and shut-down, Save, interval controls, enable switches
//   update/            the web-address label
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls.h"
#include "platform/platform.h"

namespace pulsator {

class ModHotKey;

class Form1 {
  // Built first: the control references below are bound to it.
  std::unique_ptr<Form> window_;

 public:
  Form1(Platform& platform, ModHotKey& hotkeys);
  ~Form1();
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  Form& Window() { return *window_; }
  Platform& platform;
  ModHotKey& modHotKey;

  // The one public operation: the hot-key dispatcher starts or stops a channel.
  void StartAction(const bool& RightButton);

  // --- Controls, by their names in the window -----------------------------------
  CommandButton& SaveBtn;
  Timer& KlickSpeedTimer;
  Timer& Timer1;
  Timer& BeepTimer;
  Timer& Timer2;
  CheckBox& StartMin;
  CheckBox& BeepSoundCheck;
  Frame& Frame1;
  TextBox& Text4;
  TextBox& DonKeyTXT;
  TextBox& GameHotkeyTxt;
  TextBox& WindowCapt;
  CheckBox& KeyBCheck;
  ComboBox& Combo2;
  Label& Label4;
  Label& Label9;
  Label& WindowCaptFound;
  Label& Label3;
  TextBox& Text1;
  CommandButton& Ende;
  Frame& Frame3;
  PictureBox& EnablePicLeft;
  PictureBox& EnablePicRight;
  PictureBox& DisablPicRight;
  PictureBox& DisablPicLeft;
  CheckBox& Option1;
  CheckBox& RightButtonOpt;
  Frame& Frame4;
  CommandButton& ClickLabelBtn2;
  CheckBox& HoldRightcheck;
  ComboBox& Combo3;
  TextBox& Text3;
  TextBox& Text5;
  HScrollBar& HScroll2;
  Label& Label6;
  Label& Label1;
  Label& Label5;
  Label& TimesPerSecondInfo2;
  Frame& Frame2;
  CommandButton& ClickLabelBtn1;
  CheckBox& HoldLeftcheck;
  HScrollBar& HScroll1;
  ComboBox& Combo1;
  TextBox& Text2;
  TextBox& ShowIntervalTxt;
  Label& TimesPerSecondInfo;
  Label& Label10;
  Label& Label8;
  Label& Label11;
  CommandButton& Start;
  Label& Label12;
  Label& Label7;
  PictureBox& RightPic;
  PictureBox& Picture1;
  Label& www;
  Label& ClickSpeedLabel;
  Label& RunningLabel;
  Label& Label2;

  // --- State shared by the window's parts -------------------------------------
  std::string AppPath;
  std::string IniFile;
  bool LeftHotkeyOn = false;
  bool RightHotkeyOn = false;
  std::uint8_t LeftHotkeyCode = 0;
  std::uint8_t RightHotkeyCode = 0;
  std::uint8_t LeftSpecialKey = 0;
  std::uint8_t RightSpecialKey = 0;
  std::string LeftSpecialKeyDesc;
  std::string RightSpecialKeyDesc;
  bool HotkeysChanged = false;
  std::int16_t BeepCount = 0;
  // The title as last set by start-up or by a start or full stop.
  std::string BaseTitle;
  // Whether a channel's button is down in the system right now (hold mode
  // leaves it down between ticks); index 0 left, 1 right.
  bool ButtonHeld[2] = {false, false};

  // --- Auto-fire engine (engine/) ------------------------------------------------
  void ToggleAutoFire(bool RightButton);
  void Timer1_Timer();
  void Timer2_Timer();
  void BeepTimer_Timer();
  void BeepSoundCheck_Click();
  // Sends one button-up for each channel whose button is held down, so that
  // ending the program or stopping the timers never leaves a button pressed.
  void ReleaseHeldButtons();

  // --- Key lists and hot-key capture (hotkeys/) -----------------------------------
  void FillKeyLists();
  void SetKeyEditMode(bool Editing, bool RightButton);
  std::uint8_t ModifierFromShift(int Shift, std::string& Prefix);
  void Label10_Click();
  void Label5_Click();
  void ClickLabelBtn1_Click();
  void ClickLabelBtn2_Click();
  void Combo1_Click();
  void Combo1_Change();
  void Combo1_Scroll();
  void Combo3_Click();
  void Combo3_Change();
  void Text2_KeyDown(int& KeyCode, int Shift);
  void Text3_KeyDown(int& KeyCode, int Shift);
  void Text2_GotFocus();
  void Text3_Change();

  // --- Start-up and shut-down (window/startup.cpp) ----------------------------------
  void Form_Load();
  void Form_Unload(int& Cancel);
  void Ende_Click();

  // --- Save (window/save.cpp) ----------------------------------------------------------
  void SaveBtn_Click();
  void HoldLeftcheck_Click();
  void HoldRightcheck_Click();
  void StartMin_Click();
  void Combo2_Click();

  // --- Interval controls and preview (window/interval_controls.cpp) ----------------------
  void StartPreview(const int& Interval);
  void StopPreview();
  void HScroll1_Change();
  void HScroll2_Change();
  void HScroll1_GotFocus();
  void HScroll2_GotFocus();
  void HScroll1_LostFocus();
  void HScroll2_LostFocus();
  void ShowIntervalTxt_KeyPress(int& KeyAscii);
  void Text5_KeyPress(int& KeyAscii);
  void ShowIntervalTxt_LostFocus();
  void Text5_LostFocus();
  void KlickSpeedTimer_Timer();

  // --- Enable switches (window/enable_switches.cpp) ---------------------------------------
  void Option1_Click();
  void RightButtonOpt_Click();
  void Picture1_MouseDown(int Button, int Shift, float X, float Y);
  void RightPic_MouseDown(int Button, int Shift, float X, float Y);
  // The blink step of the beep sequence: flips a running channel's indicator.
  void BlinkIndicator(bool RightButton);

  // --- Online update (update/) ----------------------------------------------------------
  void www_Click();

 private:
  void WireEvents();
  void ClickTick(bool RightButton);
  void StartChannel(bool RightButton);
  void StopChannel(bool RightButton);
  void ApplyEnableSwitch(bool RightButton);
  void FlipIndicator(bool RightButton, int Button);
  void IntervalChanged(bool RightButton);
  void ApplyIntervalText(bool RightButton);
  void OpenKeyEdit(bool RightButton);
  void CaptureKey(bool RightButton, int& KeyCode, int Shift);
};

}  // namespace pulsator
