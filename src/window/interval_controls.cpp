#include "window/interval_controls.h"

#include <string>

#include "core/colors.h"
#include "window/number_text.h"

namespace pulsator {
namespace {

constexpr Color kPreviewLight = 0x00C0FFC0;
constexpr Color kPreviewDarkText = 0x00008000;

}  // namespace

IntervalControls::IntervalControls(Label& preview_label, UnsavedChanges& unsaved,
                                   TimerService& timers, Desktop& desktop)
    : preview_label_(preview_label), unsaved_(unsaved), desktop_(desktop) {
  preview_timer_.SetEnabled(false);
  preview_timer_.OnTimer = [this] { PreviewTick(); };
  preview_timer_.SetService(&timers);
}

void IntervalControls::StartPreview(int interval_ms) {
  preview_timer_.SetInterval(interval_ms);
  preview_timer_.SetEnabled(true);
  preview_label_.SetVisible(true);
}

void IntervalControls::StopPreview() {
  preview_timer_.SetEnabled(false);
  preview_label_.SetVisible(false);
}

void IntervalControls::SliderChanged(Channel& channel) {
  int value = channel.interval_slider.Value();
  channel.run.interval_ms = value;
  if (preview_label_.Visible()) StartPreview(value);
  channel.rate_caption.SetCaption("Click every: " +
                                  FormatDecimal(value / 1000.0, desktop_.DecimalSeparator()) +
                                  channel.traits.rate_suffix);
  unsaved_.Mark();
  channel.interval_text.SetText(std::to_string(value));
}

void IntervalControls::ApplyText(Channel& channel) {
  HScrollBar& slider = channel.interval_slider;
  int value = ParseInt16(channel.interval_text.Text(), desktop_.DecimalSeparator(),
                         desktop_.GroupSeparator())
                  .value_or(0);
  if (value > slider.Max()) value = slider.Max();
  if (value < slider.Min()) value = slider.Min();
  slider.SetValue(value);
}

void IntervalControls::PreviewTick() {
  if (preview_label_.BackColor() == kPreviewLight) {
    preview_label_.SetBackColor(kButtonFace);
    preview_label_.SetForeColor(kPreviewDarkText);
  } else {
    preview_label_.SetBackColor(kPreviewLight);
    preview_label_.SetForeColor(kBlack);
  }
}

}  // namespace pulsator
