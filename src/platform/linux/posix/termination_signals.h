// The signals that ask a program to end (SIGTERM, SIGINT from Ctrl+C, SIGHUP
// when its terminal goes) turned into something an event loop can watch: the
// handler only writes the signal's number into a pipe, which is all a signal
// handler may safely do; the loop reads it on its own thread.
#pragma once

#include <vector>

namespace pulsator::posix {

class TerminationSignals {
 public:
  // Installs the handlers; the previous ones come back with the object.
  // One object at a time per process.
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // False when the pipe could not be made: the signals keep their defaults.
  bool Installed() const { return read_fd_ >= 0; }
  // Readable while a signal waits to be taken.
  int Fd() const { return read_fd_; }
  // The signals that came since the last call, oldest first.
  std::vector<int> Take();

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
};

}  // namespace pulsator::posix
