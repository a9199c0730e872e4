// One running copy per user: a lock file held for the life of the process,
// and a local socket on which the running copy hears a second start's
// request to come to the front.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;

namespace pulsator::qt {

// What a second start hands the running copy so that the window manager lets
// it come to the front: the time stamp of the user's action (the launch), and
// the launcher's startup-notification id when there is one.
struct ActivationRequest {
  unsigned long time = 0;  // X server time; 0 when unknown
  std::string startup_id;
};

// The longest request a running copy reads; a longer one is dropped unread
// and its connection closed.
inline constexpr std::size_t kMaxActivationMessage = 4096;

class InstanceGuard {
 public:
  InstanceGuard();
  ~InstanceGuard();
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  // False when this process is (now) the one copy for `app_title`: it then
  // holds the lock and listens for requests. True when another copy holds it.
  // Without a safe folder for the lock it runs as the only copy it knows of,
  // and says why on stderr.
  bool AnotherRunning(const std::string& app_title);
  // Asks the running copy to restore and raise its window. Waits briefly for
  // a copy that is still starting; false when none answered.
  bool ActivateOther(const std::string& app_title, const ActivationRequest& request);

  // Run in the one copy when a second start asks for the window.
  std::function<void(const ActivationRequest&)> on_activate;

 private:
  void Listen(const std::string& socket_path);

  int lock_fd_ = -1;
  std::unique_ptr<QLocalServer> server_;
};

// Empty when `path` is a folder only `uid` may use: owned by it, no access
// for others, no symbolic link. Otherwise what is wrong with it. With
// `create`, a missing folder is made first.
std::string CheckPrivateFolder(const std::string& path, uid_t uid, bool create);

// The folder for the lock and the socket: $XDG_RUNTIME_DIR when it is the
// user's private folder, else a private folder "pulsator-<uid>" of ours in
// the temporary folder ($TMPDIR, else /tmp). None when that is not safe
// (`problem` says why).
std::optional<std::string> InstanceFolder(std::string& problem);

// The lock's or the socket's path in that folder: the title and the user id.
std::string InstancePath(const std::string& folder, const std::string& app_title,
                         const std::string& suffix);

// The launch time a startup-notification id carries ("..._TIME<time>"); 0
// when it carries none.
unsigned long LaunchTimeOf(const std::string& startup_id);

// The message a second start sends, and its reading.
std::string ActivationMessage(const ActivationRequest& request);
std::optional<ActivationRequest> ParseActivationMessage(const std::string& text);

}  // namespace pulsator::qt
