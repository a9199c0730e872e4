#include "engine/auto_fire.h"

#include "core/colors.h"
#include "core/product.h"
#include "platform/event_loop_reentry.h"

namespace pulsator {
namespace {

// After the title while the clicks cannot reach the window in front.
const std::string kClicksBlocked = " \xE2\x80\x93 clicks blocked: the game runs as administrator";

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

AutoFire::AutoFire(PointerInput& pointer, EventLoop& loop, TimerService& timers, Desktop& desktop,
                   Channel& left, Channel& right, const RunDisplay& display)
    : pointer_(pointer),
      loop_(loop),
      desktop_(desktop),
      left_(left),
      right_(right),
      display_(display),
      feedback_(desktop, loop, timers, display.sound_box, left, right) {
  for (Channel* c : {&left_, &right_}) {
    Timer& clicks = ClicksOf(*c);
    clicks.SetEnabled(false);
    clicks.OnTimer = [this, c] { Tick(*c); };
    clicks.SetService(&timers);
  }
}

void AutoFire::SetRunning(Channel& channel, bool running) {
  Timer& clicks = ClicksOf(channel);
  if (running) clicks.SetInterval(channel.run.interval_ms);
  clicks.SetEnabled(running);
  channel.run.running = running;
}

void AutoFire::Toggle(Channel& channel) {
  bool starting = channel.SwitchedOn() && !channel.Running();
  if (starting)
    Start(channel);
  else if (channel.SwitchedOn())
    Stop(channel);
  // Every press, even for a switched-off channel, rewinds the feedback and
  // hides "RUNNING.." unless it started something; the next tick of a
  // channel still running shows it again.
  feedback_.Rewind();
  display_.running_label.SetVisible(starting);
  LockControls();
  loop_.SetTickPriority(left_.Running() || right_.Running());
  // Ticks and hot keys already waiting run now, before the title is built.
  ReenterEventLoop(loop_);
  ShowTitle();
}

void AutoFire::Start(Channel& channel) {
  // The first click at once, the next ones an interval apart from it: the
  // timer's deadlines count from before that click, so that whatever the
  // first click and the start cost (the thread may wait for the CPU there,
  // before its priority is raised) does not push them all back.
  SetRunning(channel, true);
  base_title_ = std::string("AutoFire: ON! ") + kWindowTitle;
  // The start's first click leaves the title to the start.
  Click(channel);
  feedback_.Start();
  channel.hotkey_label.SetForeColor(kRunningGreen);
}

void AutoFire::Stop(Channel& channel) {
  // The button goes up before anything is shown: sent whether or not it is down.
  SetRunning(channel, false);
  pointer_.SendButton(channel.traits.button, false);
  channel.button_held = false;
  channel.hotkey_label.SetForeColor(kStoppedRed);
  if (!Other(channel).Running()) base_title_ = std::string(kWindowTitle) + " (Stopped)";
  // Nothing is clicking: nothing is blocked.
  if (!Other(channel).Running()) clicks_blocked_ = false;
  if (channel.traits.stop_always_beeps || display_.sound_box.Value() == 1) desktop_.Beep();
  feedback_.Cancel();
}

void AutoFire::Tick(Channel& channel) {
  if (Click(channel)) ShowTitle();
}

bool AutoFire::Click(Channel& channel) {
  MouseButton button = channel.traits.button;
  bool hold = channel.run.hold;  // read afresh at every tick
  // In hold mode the button stays pressed between ticks: release and press again.
  pointer_.SendClick(button, hold);
  channel.button_held = hold;
  if (!display_.running_label.Visible()) display_.running_label.SetVisible(true);
  bool blocked = !pointer_.InputReachesForeground();
  if (blocked == clicks_blocked_) return false;
  clicks_blocked_ = blocked;
  return true;
}

void AutoFire::LockControls() {
  // A running channel's interval is locked; every section is locked while any runs.
  bool idle = !left_.Running() && !right_.Running();
  for (Channel* c : {&left_, &right_}) {
    c->interval_text.SetEnabled(!c->Running());
    c->interval_slider.SetEnabled(!c->Running());
    c->section.SetEnabled(idle);
    c->hold_box.SetEnabled(idle);
    c->edit_button.SetVisible(idle);
  }
}

void AutoFire::ShowTitle() {
  std::string prefix;
  if (left_.Running()) prefix += "[" + left_.run.key_caption + "]";
  if (left_.Running() && right_.Running()) prefix += " / ";
  if (right_.Running()) prefix += "[" + right_.run.key_caption + "]";
  std::string title = Trim(prefix + " " + base_title_);
  if (clicks_blocked_) title += kClicksBlocked;
  display_.window.SetCaption(title);
}

void AutoFire::ShowPlainTitle() {
  base_title_ = kWindowTitle;
  display_.window.SetCaption(kWindowTitle);
}

void AutoFire::StopAll() {
  clicks_blocked_ = false;
  ReleaseHeldButtons();
  SetRunning(left_, false);
  SetRunning(right_, false);
  loop_.SetTickPriority(false);
  // Nothing runs any more: nothing stays locked.
  LockControls();
}

void AutoFire::ReleaseHeldButtons() {
  for (Channel* c : {&left_, &right_}) {
    if (c->button_held) pointer_.SendButton(c->traits.button, false);
    c->button_held = false;
  }
}

}  // namespace pulsator
