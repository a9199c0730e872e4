#include "platform/linux/sound/event_sound.h"

#include <canberra.h>

#include <cstdio>

namespace pulsator::x11 {

EventSound::EventSound(std::string theme, std::function<void()> on_unheard)
    : theme_(std::move(theme)), on_unheard_(std::move(on_unheard)) {
  thread_ = std::thread([this] { Run(); });
}

EventSound::~EventSound() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

bool EventSound::Play() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::Unreachable) return false;
    ++pending_;
  }
  wake_.notify_one();
  return true;
}

ca_context* EventSound::Connect() {
  ca_context* context = nullptr;
  if (ca_context_create(&context) < 0) return nullptr;
  // Only a sound server: a sound card opened directly would be taken from
  // the desktop, and on a machine without one nothing would be heard.
  ca_context_set_driver(context, "pulse");
  ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Pulsator", CA_PROP_APPLICATION_ID,
                          "example.pulsator.Pulsator", CA_PROP_APPLICATION_ICON_NAME,
                          "example.pulsator.Pulsator", nullptr);
  if (!theme_.empty())
    ca_context_change_props(context, CA_PROP_CANBERRA_XDG_THEME_NAME, theme_.c_str(), nullptr);
  if (int rc = ca_context_open(context); rc < 0) {
    std::fprintf(stderr, "pulsator: no sound server (%s); the beeps are the X bell\n",
                 ca_strerror(rc));
    ca_context_destroy(context);
    return nullptr;
  }
  return context;
}

void EventSound::Run() {
  ca_context* context = Connect();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    state_ = context ? State::Connected : State::Unreachable;
    // Beeps asked for while connecting are still owed, one way or the other.
    wake_.wait(lock, [this] { return stopping_ || pending_ > 0; });
    if (stopping_) break;
    int beeps = pending_;
    pending_ = 0;
    lock.unlock();
    for (int i = 0; i < beeps; ++i) {
      int rc = context ? ca_context_play(context, 0, CA_PROP_EVENT_ID, "bell",
                                         CA_PROP_EVENT_DESCRIPTION, "Auto-fire feedback",
                                         CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr)
                       : CA_ERROR_DISCONNECTED;
      if (rc >= 0) continue;
      on_unheard_();
      // A theme without the sound keeps the connection; a lost server
      // (restarted, say) is connected to again once before the next beep.
      if (context && rc != CA_ERROR_NOTFOUND) {
        ca_context_destroy(context);
        context = nullptr;
      }
    }
    if (!context) context = Connect();
    lock.lock();
  }
  lock.unlock();
  if (context) ca_context_destroy(context);
}

}  // namespace pulsator::x11
