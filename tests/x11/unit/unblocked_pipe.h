// Runs a step that reads a named pipe, and sees whether it returned without
// anyone writing to the pipe. Should it wait for a writer, one comes after
// a while (and goes at once), so that a faulty step fails the test instead
// of hanging it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace pulsator::test {

template <typename Step>
bool ReturnsWithoutAWriter(const std::string& pipe, Step step) {
  std::atomic<bool> returned{false};
  std::thread reader([&] {
    step();
    returned = true;
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!returned && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  bool unaided = returned;
  while (!returned) {
    int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) close(writer);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reader.join();
  return unaided;
}

}  // namespace pulsator::test
