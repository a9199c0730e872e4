// Timings of the portable code on the program's busy paths: the deadline
// scheduler every click tick goes through (taking and running the due timers
// among several armed ones, re-arming), and the settings file (reading one key,
// Save's one write of fourteen keys through a temporary file).
//
//   build/bench/scheduler_bench [--benchmark_filter=REGEX]
//
// Prints figures for this machine; asserts nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/timer.h"
#include "platform/deadline_scheduler.h"
#include "platform/portable/profile_file.h"

namespace {

using pulsator::DeadlineScheduler;
using pulsator::Timer;
using Nanos = DeadlineScheduler::Nanos;

constexpr Nanos kMilli = 1'000'000;

// `count` timers with intervals of 1, 2, 3 ... ms, all armed at 0; ticks counted.
struct ArmedTimers {
  explicit ArmedTimers(int count) {
    for (int i = 0; i < count; ++i) {
      Timer& t = timers.emplace_back("t" + std::to_string(i));
      t.OnTimer = [this] { ++ticks; };
      scheduler.Arm(t, 0, (i + 1) * kMilli);
    }
  }
  DeadlineScheduler scheduler;
  std::deque<Timer> timers;  // a deque: timers never move once armed
  std::int64_t ticks = 0;
};

// Each iteration is one millisecond of virtual time: every timer due is taken.
void BM_SchedulerTakeDue(benchmark::State& state) {
  ArmedTimers armed(static_cast<int>(state.range(0)));
  Nanos now = 0;
  std::int64_t taken = 0;
  for (auto _ : state) {
    now += kMilli;
    while (Timer* t = armed.scheduler.TakeDue(now)) {
      benchmark::DoNotOptimize(t);
      ++taken;
    }
  }
  state.counters["due_per_ms"] = benchmark::Counter(static_cast<double>(taken) /
                                                    static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SchedulerTakeDue)->Arg(1)->Arg(2)->Arg(8)->Arg(64);

// The same through RunDue, which fires each due timer's handler.
void BM_SchedulerRunDue(benchmark::State& state) {
  ArmedTimers armed(static_cast<int>(state.range(0)));
  Nanos now = 0;
  for (auto _ : state) {
    now += kMilli;
    armed.scheduler.RunDue(now);
  }
  state.counters["ticks_per_ms"] = benchmark::Counter(static_cast<double>(armed.ticks) /
                                                      static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SchedulerRunDue)->Arg(1)->Arg(2)->Arg(8)->Arg(64);

// A channel's start or interval change re-arms its timer among the others.
void BM_SchedulerRearm(benchmark::State& state) {
  ArmedTimers armed(static_cast<int>(state.range(0)));
  Timer& first = armed.timers.front();
  Nanos now = 0;
  for (auto _ : state) {
    now += kMilli;
    armed.scheduler.Arm(first, now, 10 * kMilli);
    benchmark::DoNotOptimize(armed.scheduler.NextDue());
  }
}
BENCHMARK(BM_SchedulerRearm)->Arg(1)->Arg(8)->Arg(64);

// A settings file as Save leaves it, in a folder of its own.
class SettingsFile {
 public:
  SettingsFile() {
    static std::atomic<unsigned> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ = std::filesystem::temp_directory_path() /
           ("pulsator-bench-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "Pulsator.ini").string();
    std::ofstream(path_) << "[Settings]\nDisabledRight=1\nButtonNr=9\nRightButtonNr=15\n"
                            "RightButtonHold=1\nLeftButtonHold=1\nKeyBoardButtonNr=0\n"
                            "IntervalLeft=200\nIntervalRight=200\nBeep=1\nMinimized=0\n"
                            "DisabledLeft=1\nLeftButtonSpecialKey=0\nRightButtonSpecialKey=0\n"
                            "LeftButtonSpecialKeyDesc=\nRightButtonSpecialKeyDesc=\n";
  }
  ~SettingsFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

// Start-up reads every key like this, one at a time.
void BM_ProfileRead(benchmark::State& state) {
  SettingsFile file;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        pulsator::portable::ReadProfileString("Settings", "RightButtonSpecialKeyDesc", file.Path()));
  }
}
BENCHMARK(BM_ProfileRead);

// Save: fourteen keys in one write, through a temporary file and a rename.
void BM_ProfileSave(benchmark::State& state) {
  SettingsFile file;
  std::vector<std::pair<std::string, std::string>> entries = {
      {"IntervalLeft", "50"},        {"IntervalRight", "200"},
      {"Beep", "0"},                 {"Minimized", "0"},
      {"ButtonNr", "89"},            {"RightButtonNr", "15"},
      {"LeftButtonSpecialKey", "0"}, {"LeftButtonSpecialKeyDesc", ""},
      {"RightButtonSpecialKey", "0"}, {"RightButtonSpecialKeyDesc", ""},
      {"RightButtonHold", "1"},      {"LeftButtonHold", "0"},
      {"DisabledLeft", "0"},         {"DisabledRight", "1"}};
  for (auto _ : state) {
    std::error_code failed =
        pulsator::portable::WriteProfileStrings("Settings", entries, file.Path());
    if (failed) {
      state.SkipWithError(("the write failed: " + failed.message()).c_str());
      break;
    }
  }
}
BENCHMARK(BM_ProfileSave);

}  // namespace

BENCHMARK_MAIN();
