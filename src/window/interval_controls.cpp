// The interval sliders and text boxes, the rate captions and the blinking preview.
#include <string>

#include "window/colors.h"
#include "window/form1.h"
#include "window/number_text.h"

namespace pulsator {
namespace {

constexpr Color kPreviewLight = 0x00C0FFC0;
constexpr Color kPreviewDarkText = 0x00008000;
constexpr int kEnter = 13;

}  // namespace

void Form1::StartPreview(const int& Interval) {
  KlickSpeedTimer.SetInterval(Interval);
  KlickSpeedTimer.SetEnabled(true);
  ClickSpeedLabel.SetVisible(true);
}

void Form1::StopPreview() {
  KlickSpeedTimer.SetEnabled(false);
  ClickSpeedLabel.SetVisible(false);
}

void Form1::HScroll1_Change() { IntervalChanged(false); }
void Form1::HScroll2_Change() { IntervalChanged(true); }
void Form1::HScroll1_GotFocus() { StartPreview(HScroll1.Value()); }
void Form1::HScroll2_GotFocus() { StartPreview(HScroll2.Value()); }
void Form1::HScroll1_LostFocus() { StopPreview(); }
void Form1::HScroll2_LostFocus() { StopPreview(); }

void Form1::IntervalChanged(bool RightButton) {
  HScrollBar& slider = RightButton ? HScroll2 : HScroll1;
  int value = slider.Value();
  if (ClickSpeedLabel.Visible()) StartPreview(value);
  (RightButton ? TimesPerSecondInfo2 : TimesPerSecondInfo)
      .SetCaption("Click every: " + FormatDecimal(value / 1000.0, DecimalSeparator()) +
                  (RightButton ? " sec." : " sec"));
  SaveBtn.SetVisible(true);
  (RightButton ? Text5 : ShowIntervalTxt).SetText(std::to_string(value));
}

void Form1::ShowIntervalTxt_KeyPress(int& KeyAscii) {
  if (KeyAscii == kEnter) ApplyIntervalText(false);
}

void Form1::Text5_KeyPress(int& KeyAscii) {
  if (KeyAscii == kEnter) ApplyIntervalText(true);
}

void Form1::ShowIntervalTxt_LostFocus() {
  int enter = kEnter;
  ShowIntervalTxt_KeyPress(enter);
}

void Form1::Text5_LostFocus() {
  int enter = kEnter;
  Text5_KeyPress(enter);
}

void Form1::ApplyIntervalText(bool RightButton) {
  HScrollBar& slider = RightButton ? HScroll2 : HScroll1;
  int value = ParseInt16((RightButton ? Text5 : ShowIntervalTxt).Text(), DecimalSeparator())
                  .value_or(0);
  if (value > slider.Max()) value = slider.Max();
  if (value < slider.Min()) value = slider.Min();
  slider.SetValue(value);
}

void Form1::KlickSpeedTimer_Timer() {
  if (ClickSpeedLabel.BackColor() == kPreviewLight) {
    ClickSpeedLabel.SetBackColor(kButtonFace);
    ClickSpeedLabel.SetForeColor(kPreviewDarkText);
  } else {
    ClickSpeedLabel.SetBackColor(kPreviewLight);
    ClickSpeedLabel.SetForeColor(kBlack);
  }
}

}  // namespace pulsator
