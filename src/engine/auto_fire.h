// The auto-fire engine: starting and stopping a channel (a hot-key press),
// its click ticks, and the run display (title, "RUNNING..", locked controls).
// The engine owns each channel's click timer; a channel runs exactly while
// its timer is enabled, and its run state says so.
#pragma once

#include <string>

#include "core/channel.h"
#include "engine/beep_feedback.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "platform/pointer_input.h"
#include "platform/timer.h"

namespace pulsator {

// What the engine shows besides each channel's own controls.
struct RunDisplay {
  Form& window;  // its caption is the title
  Label& running_label;
  CheckBox& sound_box;
};

class AutoFire {
 public:
  // Clicks through `pointer`; the click timers run on `timers`; the alert
  // sound from `desktop`.
  AutoFire(PointerInput& pointer, EventLoop& loop, TimerService& timers, Desktop& desktop,
           Channel& left, Channel& right, const RunDisplay& display);
  AutoFire(const AutoFire&) = delete;
  AutoFire& operator=(const AutoFire&) = delete;

  // A hot-key press: a switched-on channel starts when stopped and stops when
  // running; a switched-off one is left alone. The first click of a start,
  // and the release of a stop, leave before anything else is done.
  void Toggle(Channel& channel);
  // One tick of a channel's click timer: one click, or in hold mode a release
  // and a new press of the button that stays down between ticks. Then it
  // checks that the clicks reach the window in front; where they cannot (a
  // game run as administrator drops them silently), the title says so while
  // the channels run, without taking the focus from the game.
  void Tick(Channel& channel);
  // Start-up's title: the product's alone.
  void ShowPlainTitle();
  // A reload stops both channels (letting go of a held button) without the
  // stop's feedback.
  void StopAll();
  // Lets go of every button a channel holds down, so that no way out of the
  // program leaves one pressed.
  void ReleaseHeldButtons();
  // Puts the run locks in line with the channels: a running channel's
  // interval is locked, and every section (with its ".." button) while any
  // channel runs. Whoever shows a hot-key area again goes through here, so
  // that no ".." opens key editing under a running channel.
  void LockControls();

  BeepFeedback& Feedback() { return feedback_; }
  const Timer& ClickTimer(const Channel& channel) const {
    return &channel == &left_ ? left_clicks_ : right_clicks_;
  }

 private:
  void Start(Channel& channel);
  // One click of the channel; true when it changed whether clicks are blocked.
  bool Click(Channel& channel);
  void Stop(Channel& channel);
  void ShowTitle();
  Channel& Other(const Channel& channel) { return &channel == &left_ ? right_ : left_; }
  Timer& ClicksOf(const Channel& channel) { return &channel == &left_ ? left_clicks_ : right_clicks_; }
  // Starts or stops the channel's click timer and its run state together.
  void SetRunning(Channel& channel, bool running);

  PointerInput& pointer_;
  EventLoop& loop_;
  Desktop& desktop_;
  Channel& left_;
  Channel& right_;
  RunDisplay display_;
  Timer left_clicks_{"left clicks"};
  Timer right_clicks_{"right clicks"};
  BeepFeedback feedback_;
  // The title as last set by start-up or by a start or full stop; the
  // running channels' hot keys go in front of it.
  std::string base_title_;
  // The last tick found the window in front out of our clicks' reach.
  bool clicks_blocked_ = false;
};

}  // namespace pulsator
