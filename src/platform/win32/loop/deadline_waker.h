// Wakes the user-interface thread at a deadline. A thread of its own waits on
// a waitable timer and, when it fires, posts one message to a window of the
// user-interface thread. Every message loop dispatches posted messages, also
// the ones that are not ours (a message box, moving the window, a dragged
// scroll box), so the ticks keep their deadlines there instead of following
// the coarse window timer (15.6 ms system tick). The ticks themselves still
// run on the user-interface thread, in the window's procedure.
#pragma once

#include "platform/win32/windows_api.h"

#include <atomic>

namespace pulsator::win32 {

class DeadlineWaker {
 public:
  // `high_resolution`: ask for a high-resolution timer (Windows 10 1803 and
  // later); without one the timer follows the system timer's resolution.
  DeadlineWaker(HWND target, UINT message, bool high_resolution);
  ~DeadlineWaker();
  DeadlineWaker(const DeadlineWaker&) = delete;
  DeadlineWaker& operator=(const DeadlineWaker&) = delete;

  // False when no timer or thread could be made: nothing will be posted.
  bool Works() const { return thread_ != nullptr; }
  bool HighResolution() const { return high_resolution_; }
  // The message is posted once, `wait_100ns` (100-nanosecond units) from
  // now; an earlier wake-up not yet due is replaced.
  void WakeAfter(LONGLONG wait_100ns);
  void Cancel();
  // The posted message was taken from the queue: the next one may be posted.
  // Until then at most one waits in the queue, however late the thread is.
  void Delivered() { posted_.store(false); }

 private:
  static DWORD WINAPI Run(LPVOID self);

  HWND target_;
  UINT message_;
  bool high_resolution_ = false;
  HANDLE timer_ = nullptr;
  HANDLE stop_ = nullptr;
  HANDLE thread_ = nullptr;
  std::atomic<bool> posted_{false};
};

}  // namespace pulsator::win32
