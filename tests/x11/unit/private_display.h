// An Xvfb of a test's own, for the back-end tests that need an X server.
// Without one those tests fail with Problem(): a missing Xvfb is a missing
// install step, never a reason to pass.
// Brings in Xlib, whose macros (None, Bool, ...) break other headers: include
// it last.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <X11/Xlib.h>

namespace pulsator::x11 {

// Started on a free display number; ended with the object.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    for (int attempt = 0; attempt < 5 && name_.empty(); ++attempt) Start();
  }
  ~PrivateDisplay() { Stop(); }
  const std::string& Name() const { return name_; }
  bool Running() const { return !name_.empty(); }
  // Why no server runs, for the failure message of a test that needs one.
  const std::string& Problem() const { return problem_; }

 private:
  void Start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDERR_FILENO);
      // Without -noreset the server resets when its last client goes, and
      // refuses the next test's connections meanwhile.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen",
             "0", "640x480x24", static_cast<char*>(nullptr));
      _exit(kNotFound);
    }
    close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    char number[32] = {};
    if (pid_ > 0 && poll(&ready, 1, 20'000) == 1 && read(fds[0], number, sizeof number - 1) > 0) {
      std::string name = ":" + std::to_string(std::strtoul(number, nullptr, 10));
      // Xvfb may report a number and then die when another server starts at
      // the same moment.
      if (Display* probe = XOpenDisplay(name.c_str())) {
        XCloseDisplay(probe);
        name_ = name;
      }
    }
    close(fds[0]);
    if (!name_.empty()) return;
    int status = Stop();
    problem_ = WIFEXITED(status) && WEXITSTATUS(status) == kNotFound
                   ? "Xvfb is not installed (package xvfb; scripts/install_deps.sh installs it)"
                   : "Xvfb did not start a display that takes clients";
  }
  // The server's wait status.
  int Stop() {
    if (pid_ <= 0) return 0;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

  // The child's exit code when Xvfb cannot be executed, as a shell's.
  static constexpr int kNotFound = 127;

  pid_t pid_ = -1;
  std::string name_;
  std::string problem_ = "Xvfb was not started";
};

}  // namespace pulsator::x11
