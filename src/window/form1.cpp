#include "window/form1.h"

#include "hotkeys/mod_hot_key.h"
#include "window/form_design.h"

namespace pulsator {

Form1::Form1(Platform& platform_, ModHotKey& hotkeys)
    : window_(BuildMainWindow()),
      platform(platform_),
      modHotKey(hotkeys),
      SaveBtn(window_->Get<CommandButton>("SaveBtn")),
      KlickSpeedTimer(window_->Get<Timer>("KlickSpeedTimer")),
      Timer1(window_->Get<Timer>("Timer1")),
      BeepTimer(window_->Get<Timer>("BeepTimer")),
      Timer2(window_->Get<Timer>("Timer2")),
      StartMin(window_->Get<CheckBox>("StartMin")),
      BeepSoundCheck(window_->Get<CheckBox>("BeepSoundCheck")),
      Frame1(window_->Get<Frame>("Frame1")),
      Text4(window_->Get<TextBox>("Text4")),
      DonKeyTXT(window_->Get<TextBox>("DonKeyTXT")),
      GameHotkeyTxt(window_->Get<TextBox>("GameHotkeyTxt")),
      WindowCapt(window_->Get<TextBox>("WindowCapt")),
      KeyBCheck(window_->Get<CheckBox>("KeyBCheck")),
      Combo2(window_->Get<ComboBox>("Combo2")),
      Label4(window_->Get<Label>("Label4")),
      Label9(window_->Get<Label>("Label9")),
      WindowCaptFound(window_->Get<Label>("WindowCaptFound")),
      Label3(window_->Get<Label>("Label3")),
      Text1(window_->Get<TextBox>("Text1")),
      Ende(window_->Get<CommandButton>("Ende")),
      Frame3(window_->Get<Frame>("Frame3")),
      EnablePicLeft(window_->Get<PictureBox>("EnablePicLeft")),
      EnablePicRight(window_->Get<PictureBox>("EnablePicRight")),
      DisablPicRight(window_->Get<PictureBox>("DisablPicRight")),
      DisablPicLeft(window_->Get<PictureBox>("DisablPicLeft")),
      Option1(window_->Get<CheckBox>("Option1")),
      RightButtonOpt(window_->Get<CheckBox>("RightButtonOpt")),
      Frame4(window_->Get<Frame>("Frame4")),
      ClickLabelBtn2(window_->Get<CommandButton>("ClickLabelBtn2")),
      HoldRightcheck(window_->Get<CheckBox>("HoldRightcheck")),
      Combo3(window_->Get<ComboBox>("Combo3")),
      Text3(window_->Get<TextBox>("Text3")),
      Text5(window_->Get<TextBox>("Text5")),
      HScroll2(window_->Get<HScrollBar>("HScroll2")),
      Label6(window_->Get<Label>("Label6")),
      Label1(window_->Get<Label>("Label1")),
      Label5(window_->Get<Label>("Label5")),
      TimesPerSecondInfo2(window_->Get<Label>("TimesPerSecondInfo2")),
      Frame2(window_->Get<Frame>("Frame2")),
      ClickLabelBtn1(window_->Get<CommandButton>("ClickLabelBtn1")),
      HoldLeftcheck(window_->Get<CheckBox>("HoldLeftcheck")),
      HScroll1(window_->Get<HScrollBar>("HScroll1")),
      Combo1(window_->Get<ComboBox>("Combo1")),
      Text2(window_->Get<TextBox>("Text2")),
      ShowIntervalTxt(window_->Get<TextBox>("ShowIntervalTxt")),
      TimesPerSecondInfo(window_->Get<Label>("TimesPerSecondInfo")),
      Label10(window_->Get<Label>("Label10")),
      Label8(window_->Get<Label>("Label8")),
      Label11(window_->Get<Label>("Label11")),
      Start(window_->Get<CommandButton>("Start")),
      Label12(window_->Get<Label>("Label12")),
      Label7(window_->Get<Label>("Label7")),
      RightPic(window_->Get<PictureBox>("RightPic")),
      Picture1(window_->Get<PictureBox>("Picture1")),
      www(window_->Get<Label>("www")),
      ClickSpeedLabel(window_->Get<Label>("ClickSpeedLabel")),
      RunningLabel(window_->Get<Label>("RunningLabel")),
      Label2(window_->Get<Label>("Label2")) {
  for (Timer* t : {&KlickSpeedTimer, &Timer1, &BeepTimer, &Timer2}) t->SetService(&platform);
  WireEvents();
}

Form1::~Form1() {
  for (Timer* t : {&KlickSpeedTimer, &Timer1, &BeepTimer, &Timer2}) t->SetEnabled(false);
}

// Every event the window handles, in one place.
void Form1::WireEvents() {
  Window().Unload = [this] { int cancel = 0; Form_Unload(cancel); };
  Ende.Click = [this] { Ende_Click(); };
  SaveBtn.Click = [this] { SaveBtn_Click(); };
  StartMin.Click = [this] { StartMin_Click(); };
  HoldLeftcheck.Click = [this] { HoldLeftcheck_Click(); };
  HoldRightcheck.Click = [this] { HoldRightcheck_Click(); };
  BeepSoundCheck.Click = [this] { BeepSoundCheck_Click(); };
  Timer1.OnTimer = [this] { Timer1_Timer(); };
  Timer2.OnTimer = [this] { Timer2_Timer(); };
  BeepTimer.OnTimer = [this] { BeepTimer_Timer(); };
  KlickSpeedTimer.OnTimer = [this] { KlickSpeedTimer_Timer(); };
  HScroll1.Change = [this] { HScroll1_Change(); };
  HScroll2.Change = [this] { HScroll2_Change(); };
  HScroll1.GotFocus = [this] { HScroll1_GotFocus(); };
  HScroll2.GotFocus = [this] { HScroll2_GotFocus(); };
  HScroll1.LostFocus = [this] { HScroll1_LostFocus(); };
  HScroll2.LostFocus = [this] { HScroll2_LostFocus(); };
  ShowIntervalTxt.KeyPress = [this](int& key) { ShowIntervalTxt_KeyPress(key); };
  Text5.KeyPress = [this](int& key) { Text5_KeyPress(key); };
  ShowIntervalTxt.LostFocus = [this] { ShowIntervalTxt_LostFocus(); };
  Text5.LostFocus = [this] { Text5_LostFocus(); };
  Option1.Click = [this] { Option1_Click(); };
  RightButtonOpt.Click = [this] { RightButtonOpt_Click(); };
  Picture1.MouseDown = [this](int b, int s, float x, float y) { Picture1_MouseDown(b, s, x, y); };
  RightPic.MouseDown = [this](int b, int s, float x, float y) { RightPic_MouseDown(b, s, x, y); };
  ClickLabelBtn1.Click = [this] { ClickLabelBtn1_Click(); };
  ClickLabelBtn2.Click = [this] { ClickLabelBtn2_Click(); };
  Label10.Click = [this] { Label10_Click(); };
  Label5.Click = [this] { Label5_Click(); };
  Combo1.Click = [this] { Combo1_Click(); };
  Combo1.Change = [this] { Combo1_Change(); };
  Combo1.Scroll = [this] { Combo1_Scroll(); };
  Combo3.Click = [this] { Combo3_Click(); };
  Combo3.Change = [this] { Combo3_Change(); };
  Text2.KeyDown = [this](int& key, int shift) { Text2_KeyDown(key, shift); };
  Text3.KeyDown = [this](int& key, int shift) { Text3_KeyDown(key, shift); };
  Text2.GotFocus = [this] { Text2_GotFocus(); };
  Text3.Change = [this] { Text3_Change(); };
  Combo2.Click = [this] { Combo2_Click(); };
  www.Click = [this] { www_Click(); };
}

}  // namespace pulsator
