// The channels' enable check boxes and their indicator pictures.
#include "window/colors.h"
#include "window/form1.h"

namespace pulsator {
void Form1::Option1_Click() { ApplyEnableSwitch(false); }

void Form1::RightButtonOpt_Click() { ApplyEnableSwitch(true); }

void Form1::ApplyEnableSwitch(bool RightButton) {
  CheckBox& box = RightButton ? RightButtonOpt : Option1;
  PictureBox& indicator = RightButton ? RightPic : Picture1;
  Frame& section = RightButton ? Frame4 : Frame2;
  Label& hotkey_label = RightButton ? Label5 : Label10;
  if (box.Value() == 1) {
    indicator.SetPicture((RightButton ? EnablePicRight : EnablePicLeft).GetPicture());
    indicator.SetBackColor(kWhite);
    section.SetVisible(true);
    bool running = (RightButton ? Timer2 : Timer1).Enabled();
    hotkey_label.SetForeColor(running ? kRunningGreen : kStoppedRed);
  } else {
    indicator.SetPicture((RightButton ? DisablPicRight : DisablPicLeft).GetPicture());
    indicator.SetBackColor(kButtonFace);
    section.SetVisible(false);
    hotkey_label.SetForeColor(kDisabledGrey);
  }
  SaveBtn.SetVisible(true);
  // The box matches the white section band when on, the window when off.
  box.SetBackColor(indicator.BackColor());
}

void Form1::Picture1_MouseDown(int Button, int, float, float) { FlipIndicator(false, Button); }

void Form1::RightPic_MouseDown(int Button, int, float, float) { FlipIndicator(true, Button); }

void Form1::BlinkIndicator(bool RightButton) { FlipIndicator(RightButton, RightButton ? 2 : 1); }

void Form1::FlipIndicator(bool RightButton, int Button) {
  if ((RightButton ? RightButtonOpt : Option1).Value() == 0) return;
  if (Button != (RightButton ? 2 : 1)) return;
  PictureBox& indicator = RightButton ? RightPic : Picture1;
  const Picture& enabled = (RightButton ? EnablePicRight : EnablePicLeft).GetPicture();
  const Picture& disabled = (RightButton ? DisablPicRight : DisablPicLeft).GetPicture();
  // Which image shows is told by the image object, never by its pixels.
  indicator.SetPicture(indicator.GetPicture() == enabled ? disabled : enabled);
}

}  // namespace pulsator
