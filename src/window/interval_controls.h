// Each channel's interval: its slider (milliseconds, 10 to 10000) and text
// box, the rate caption that says it in seconds, and the shared click-rate
// preview that blinks at the interval of the slider that has the focus.
#pragma once

#include "core/channel.h"
#include "core/unsaved_changes.h"
#include "platform/desktop.h"
#include "platform/timer.h"

namespace pulsator {

class IntervalControls {
 public:
  // The rate captions and the typed text use the user's decimal separator,
  // which the desktop knows. The preview blinks on `timers`.
  IntervalControls(Label& preview_label, UnsavedChanges& unsaved, TimerService& timers,
                   Desktop& desktop);
  IntervalControls(const IntervalControls&) = delete;
  IntervalControls& operator=(const IntervalControls&) = delete;

  void StartPreview(int interval_ms);
  void StopPreview();
  // The slider's value changed, by the user or by the program: it is the
  // channel's interval from now on.
  void SliderChanged(Channel& channel);
  // Enter in the text box, or the box losing the focus: the text, taken as
  // a number and held to the slider's range, moves the slider.
  void ApplyText(Channel& channel);
  // One blink of the preview.
  void PreviewTick();
  const Timer& PreviewTimer() const { return preview_timer_; }

 private:
  Label& preview_label_;
  Timer preview_timer_{"interval preview"};
  UnsavedChanges& unsaved_;
  Desktop& desktop_;
};

}  // namespace pulsator
