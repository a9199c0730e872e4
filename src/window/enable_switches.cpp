#include "window/enable_switches.h"

#include "core/colors.h"

namespace pulsator {

void ApplyEnableSwitch(Channel& channel, UnsavedChanges& unsaved) {
  PictureBox& indicator = channel.indicator;
  if (channel.SwitchedOn()) {
    indicator.SetPicture(channel.enabled_image.GetPicture());
    indicator.SetBackColor(kWhite);
    channel.section.SetVisible(true);
    channel.hotkey_label.SetForeColor(channel.Running() ? kRunningGreen : kStoppedRed);
  } else {
    indicator.SetPicture(channel.disabled_image.GetPicture());
    indicator.SetBackColor(kButtonFace);
    channel.section.SetVisible(false);
    channel.hotkey_label.SetForeColor(kDisabledGrey);
  }
  unsaved.Mark();
  // The box matches the white section band when on, the window when off.
  channel.enable_box.SetBackColor(indicator.BackColor());
}

}  // namespace pulsator
