// The timers on the Qt event loop: the deadline scheduler driven by one
// kernel timer. Real time, but no timed assertions: each case waits (with a
// generous limit) for the ticks it needs and checks what ran.
#include "platform/linux/qt/qt_timers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pulsator::qt {
namespace {

constexpr int kPatienceMs = 5000;

std::set<int> TimerDescriptors() {
  std::set<int> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    auto target = std::filesystem::read_symlink(entry.path(), ec);
    if (!ec && target.string() == "anon_inode:[timerfd]")
      fds.insert(std::stoi(entry.path().filename().string()));
  }
  return fds;
}

// Whether the kernel timer is set: "it_value: (0, 0)" when it is off.
bool KernelTimerSet(int fd) {
  std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
  std::string line;
  while (std::getline(info, line))
    if (line.rfind("it_value:", 0) == 0) return line.find("(0, 0)") == std::string::npos;
  ADD_FAILURE() << "no it_value for descriptor " << fd;
  return false;
}

class X11LoopTimers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "loop_timers_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  X11LoopTimers() {
    std::set<int> before = TimerDescriptors();
    timers_.emplace();
    for (int fd : TimerDescriptors())
      if (!before.count(fd)) fd_ = fd;
  }

  Timer& Make(const char* name) {
    Timer& timer = *made_.emplace_back(std::make_unique<Timer>(name));
    timer.SetService(&*timers_);
    return timer;
  }

  // Runs the event loop until a handler calls Quit(), or the patience ends.
  void RunLoop() {
    QTimer::singleShot(kPatienceMs, &loop_, &QEventLoop::quit);
    loop_.exec();
  }
  void Quit() { loop_.quit(); }

  std::optional<LoopTimers> timers_;
  int fd_ = -1;
  std::vector<std::unique_ptr<Timer>> made_;
  QEventLoop loop_;
};

TEST_F(X11LoopTimers, TheKernelTimerIsSetExactlyWhileATimerIsArmed) {
  ASSERT_GE(fd_, 0) << "no timer descriptor of its own";
  Timer& first = Make("first");
  Timer& second = Make("second");
  EXPECT_FALSE(KernelTimerSet(fd_));
  first.SetInterval(60'000);
  first.SetEnabled(true);
  EXPECT_TRUE(KernelTimerSet(fd_));
  second.SetInterval(30'000);
  second.SetEnabled(true);
  first.SetEnabled(false);
  EXPECT_TRUE(KernelTimerSet(fd_)) << "off while the second timer is armed";
  second.SetEnabled(false);
  EXPECT_FALSE(KernelTimerSet(fd_)) << "still set with no timer armed";
  first.SetEnabled(true);
  first.SetInterval(0);  // an interval of 0 stops the timer
  EXPECT_FALSE(KernelTimerSet(fd_));
}

TEST_F(X11LoopTimers, ATimerTicksUntilStoppedAndARestartFromItsTickHolds) {
  Timer& fast = Make("fast");
  Timer& slow = Make("slow");
  int fast_ticks = 0, slow_ticks = 0;
  fast.OnTimer = [&] {
    ++fast_ticks;
    if (fast_ticks == 1) fast.SetInterval(2);  // restarted from its own tick
    if (fast_ticks == 5) {
      fast.SetEnabled(false);
      slow.SetInterval(3);
      slow.SetEnabled(true);
    }
  };
  slow.OnTimer = [&] {
    if (++slow_ticks == 3) Quit();
  };
  fast.SetInterval(1);
  fast.SetEnabled(true);
  RunLoop();
  EXPECT_EQ(fast_ticks, 5) << "ticks after the stop, or too few before it";
  EXPECT_EQ(slow_ticks, 3);
  slow.SetEnabled(false);
  EXPECT_FALSE(KernelTimerSet(fd_));
}

TEST_F(X11LoopTimers, ANestedRunFromATickRunsTheOtherTimersDue) {
  Timer& outer = Make("outer");
  Timer& inner = Make("inner");
  int inner_ticks = 0, inner_ticks_nested = 0;
  bool in_outer = false;
  inner.OnTimer = [&] {
    ++inner_ticks;
    if (in_outer) ++inner_ticks_nested;
  };
  outer.OnTimer = [&] {
    in_outer = true;
    // Busy past the inner timer's next deadline, then a turn of the loop
    // from inside the tick, as a handler's ProcessPendingEvents does.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
    while (std::chrono::steady_clock::now() < until) {
    }
    timers_->RunDue();
    in_outer = false;
    outer.SetEnabled(false);
    Quit();
  };
  inner.SetInterval(1);
  inner.SetEnabled(true);
  outer.SetInterval(20);
  outer.SetEnabled(true);
  RunLoop();
  EXPECT_GE(inner_ticks_nested, 1) << "the nested run fired nothing";
  EXPECT_GT(inner_ticks, inner_ticks_nested) << "no ticks before the outer one";
  inner.SetEnabled(false);
}

}  // namespace
}  // namespace pulsator::qt
