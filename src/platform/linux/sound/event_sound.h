// The start and stop beeps as the desktop's event sound: the sound theme's
// "bell" played through the user's sound server (PulseAudio, or PipeWire's
// PulseAudio service) with libcanberra.
//
// Connecting to the server and asking it to play can block, so both happen
// on a thread of this object's own; Play only hands the request over and
// never waits for the server. The thread connects as soon as the object is
// made, long before the first beep.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct ca_context;

namespace pulsator::x11 {

class EventSound {
 public:
  // `theme`: the desktop's sound theme, empty for the default one.
  // `on_unheard` is called on the sound thread when a sound handed over could
  // not be played after all (the server went away, the theme has no bell).
  EventSound(std::string theme, std::function<void()> on_unheard);
  ~EventSound();
  EventSound(const EventSound&) = delete;
  EventSound& operator=(const EventSound&) = delete;

  // Hands one beep to the sound thread. False when no sound server could be
  // reached, so nothing will be heard from here: the caller beeps some other
  // way. While the first connection is still being made the beep waits for it.
  bool Play();

 private:
  enum class State { Connecting, Connected, Unreachable };

  void Run();
  // Makes and connects a context; null when no server answers.
  ca_context* Connect();

  std::string theme_;
  std::function<void()> on_unheard_;
  std::mutex mutex_;
  std::condition_variable wake_;
  State state_ = State::Connecting;
  int pending_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pulsator::x11
