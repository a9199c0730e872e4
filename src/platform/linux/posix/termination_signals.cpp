#include "platform/linux/posix/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace pulsator::posix {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler; set before the handlers go in, cleared after they
// are gone.
volatile sig_atomic_t g_write_fd = -1;
struct sigaction g_previous[std::size(kSignals)];

void OnSignal(int signal_number) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(signal_number);
  // A full pipe already holds a request to end: dropping this one loses nothing.
  if (g_write_fd >= 0) (void)!write(g_write_fd, &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  g_write_fd = write_fd_;
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls go on: the loop learns of the signal from the pipe.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals() {
  if (read_fd_ < 0) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_write_fd = -1;
  close(read_fd_);
  close(write_fd_);
}

std::vector<int> TerminationSignals::Take() {
  std::vector<int> taken;
  unsigned char buffer[16];
  ssize_t n;
  while (read_fd_ >= 0 && (n = read(read_fd_, buffer, sizeof buffer)) > 0)
    taken.insert(taken.end(), buffer, buffer + n);
  return taken;
}

}  // namespace pulsator::posix
