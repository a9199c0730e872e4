// One running copy per user: a lock file held for the life of the process,
// and a local socket on which the running copy hears a second start's
// request to come to the front.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace pulsator::qt {

class InstanceGuard {
 public:
  InstanceGuard();
  ~InstanceGuard();
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  // False when this process is (now) the one copy for `app_title`: it then
  // holds the lock and listens for requests. True when another copy holds it.
  bool AnotherRunning(const std::string& app_title);
  // Asks the running copy to restore and raise its window. Waits briefly for
  // a copy that is still starting; false when none answered.
  bool ActivateOther(const std::string& app_title);

  // Run in the one copy when a second start asks for the window.
  std::function<void()> on_activate;

 private:
  void Listen(const std::string& socket_path);

  int lock_fd_ = -1;
  std::unique_ptr<QLocalServer> server_;
};

// Where the lock and the socket live: $XDG_RUNTIME_DIR, or /tmp, under a
// name made from the title and the user id.
std::string InstancePath(const std::string& app_title, const std::string& suffix);

}  // namespace pulsator::qt
