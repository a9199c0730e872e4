// Real-time scheduling of the UI thread while a channel clicks. The thread
// takes the lowest round-robin priority itself where the process may (root,
// or a real-time limit from the administrator); otherwise it asks RealtimeKit,
// the desktop's broker that grants it to ordinary users' threads. Lowering
// needs no permission and always works.
#pragma once

#include <sys/types.h>

#include <memory>

class QDBusPendingCallWatcher;

namespace pulsator::qt {

class TickPriority {
 public:
  TickPriority();
  ~TickPriority();
  // Called on the thread to schedule (the UI thread).
  void Set(bool raised);

 private:
  void Raise();
  void Lower();
  void AskRealtimeKit();

  pid_t thread_id_;
  bool wanted_ = false;
  std::unique_ptr<QDBusPendingCallWatcher> pending_;
};

}  // namespace pulsator::qt
