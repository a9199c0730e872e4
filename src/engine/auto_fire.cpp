// Start and stop of the two channels, and the click ticks.
#include <string>

#include "window/colors.h"
#include "window/form1.h"
#include "window/product.h"

namespace pulsator {
namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

void Form1::StartAction(const bool& RightButton) {
  bool right = RightButton;  // the caller's variable is never changed
  ToggleAutoFire(right);
}

void Form1::ToggleAutoFire(bool RightButton) {
  BeepCount = 12;
  RunningLabel.SetVisible(false);

  CheckBox& enable = RightButton ? RightButtonOpt : Option1;
  Timer& timer = RightButton ? Timer2 : Timer1;
  if (enable.Value() == 1) {
    if (timer.Enabled())
      StopChannel(RightButton);
    else
      StartChannel(RightButton);
  }

  // A running channel's interval is locked; every section is locked while any runs.
  ShowIntervalTxt.SetEnabled(!Timer1.Enabled());
  HScroll1.SetEnabled(!Timer1.Enabled());
  Text5.SetEnabled(!Timer2.Enabled());
  HScroll2.SetEnabled(!Timer2.Enabled());
  bool idle = !Timer1.Enabled() && !Timer2.Enabled();
  Frame2.SetEnabled(idle);
  Frame4.SetEnabled(idle);
  HoldLeftcheck.SetEnabled(idle);
  HoldRightcheck.SetEnabled(idle);
  ClickLabelBtn1.SetVisible(idle);
  ClickLabelBtn2.SetVisible(idle);
  platform.SetTickPriority(!idle);

  platform.DoEvents();

  std::string prefix;
  if (Timer1.Enabled()) prefix += "[" + Label10.Caption() + "]";
  if (Timer1.Enabled() && Timer2.Enabled()) prefix += " / ";
  if (Timer2.Enabled()) prefix += "[" + Label5.Caption() + "]";
  Window().SetCaption(Trim(prefix + " " + BaseTitle));
}

void Form1::StartChannel(bool RightButton) {
  Timer& timer = RightButton ? Timer2 : Timer1;
  timer.SetInterval((RightButton ? HScroll2 : HScroll1).Value());
  RunningLabel.SetVisible(true);
  BaseTitle = std::string("AutoFire: ON! ") + kWindowTitle;
  timer.SetEnabled(true);
  ClickTick(RightButton);
  BeepTimer.SetEnabled(true);
  (RightButton ? Label5 : Label10).SetForeColor(kRunningGreen);
}

void Form1::StopChannel(bool RightButton) {
  (RightButton ? Label5 : Label10).SetForeColor(kStoppedRed);
  Timer& other = RightButton ? Timer1 : Timer2;
  if (!other.Enabled()) {
    RunningLabel.SetVisible(false);
    BaseTitle = std::string(kWindowTitle) + " (Stopped)";
  }
  (RightButton ? Timer2 : Timer1).SetEnabled(false);
  // Sent whether or not the button is down.
  platform.MouseEvent(RightButton ? kRightUp : kLeftUp);
  ButtonHeld[RightButton ? 1 : 0] = false;
  if (!RightButton || BeepSoundCheck.Value() == 1) platform.Beep();
  BeepTimer.SetEnabled(false);
}

void Form1::Timer1_Timer() { ClickTick(false); }

void Form1::Timer2_Timer() { ClickTick(true); }

void Form1::ClickTick(bool RightButton) {
  if (!RunningLabel.Visible()) RunningLabel.SetVisible(true);
  bool hold = (RightButton ? HoldRightcheck : HoldLeftcheck).Value() == 1;
  std::uint32_t down = RightButton ? kRightDown : kLeftDown;
  std::uint32_t up = RightButton ? kRightUp : kLeftUp;
  if (hold) {
    // The button stays pressed between ticks: release and press again.
    platform.MouseEvent(up);
    platform.MouseEvent(down);
  } else {
    platform.MouseEvent(down);
    platform.MouseEvent(up);
  }
  ButtonHeld[RightButton ? 1 : 0] = hold;
}

void Form1::ReleaseHeldButtons() {
  if (ButtonHeld[0]) platform.MouseEvent(kLeftUp);
  if (ButtonHeld[1]) platform.MouseEvent(kRightUp);
  ButtonHeld[0] = ButtonHeld[1] = false;
}

}  // namespace pulsator
