// The beeps and indicator blinks that confirm a start.
#include "window/form1.h"

namespace pulsator {

void Form1::BeepTimer_Timer() {
  // Counter 12 at a start: beeps at 11..8, blinks down to 6, then off.
  if (BeepCount <= 6) {
    BeepTimer.SetEnabled(false);
    return;
  }
  --BeepCount;
  if (BeepCount > 7 && BeepSoundCheck.Value() == 1) {
    platform.Beep();
    platform.DoEvents();
  }
  if (Timer1.Enabled()) BlinkIndicator(false);
  if (Timer2.Enabled()) BlinkIndicator(true);
}

void Form1::BeepSoundCheck_Click() { SaveBtn.SetVisible(true); }

}  // namespace pulsator
