// Stall witness: shows when a CPU itself stopped running its tasks (on a
// virtual machine, the host not running that virtual CPU; or interrupts held
// off), which no program on that CPU can make up for.
//
// One thread per CPU, pinned to it, at the highest real-time priority where
// allowed, wakes every PERIOD_MS on an absolute deadline. A wake-up later than
// THRESHOLD_MS means its CPU ran nothing of ours for that long; it prints
//
//   stall CPU START_MS LENGTH_MS
//
// (CLOCK_MONOTONIC milliseconds, the X server's clock) and goes on until
// killed. It prints "ready CPUS" once every thread runs.
//
//   stall_witness [PERIOD_MS [THRESHOLD_MS]]
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::mutex g_out;

long long NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

void Watch(int cpu, long long period_ns, long long threshold_ns) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
  sched_param param{};
  param.sched_priority = sched_get_priority_max(SCHED_FIFO);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);  // stays normal without the right
  long long next = NowNs();
  for (;;) {
    next += period_ns;
    timespec at{static_cast<time_t>(next / 1000000000LL), static_cast<long>(next % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
    long long woke = NowNs();
    long long late = woke - next;
    if (late > threshold_ns) {
      std::lock_guard<std::mutex> lock(g_out);
      // From the deadline before the one missed: the last moment the CPU was seen.
      std::printf("stall %d %lld %lld\n", cpu, (next - period_ns) / 1000000LL,
                  (late + period_ns) / 1000000LL);
      std::fflush(stdout);
    }
    // Missed deadlines are skipped, not made up in a burst.
    if (late > period_ns) next = woke;
  }
}

}  // namespace

int main(int argc, char** argv) {
  long long period_ms = argc > 1 ? std::atoll(argv[1]) : 2;
  long long threshold_ms = argc > 2 ? std::atoll(argv[2]) : 8;
  if (period_ms <= 0 || threshold_ms <= 0) {
    std::fprintf(stderr, "usage: %s [PERIOD_MS [THRESHOLD_MS]]\n", argv[0]);
    return 2;
  }
  cpu_set_t allowed;
  sched_getaffinity(0, sizeof allowed, &allowed);
  std::vector<std::thread> threads;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed))
      threads.emplace_back(Watch, cpu, period_ms * 1000000LL, threshold_ms * 1000000LL);
  {
    std::lock_guard<std::mutex> lock(g_out);
    std::printf("ready %zu\n", threads.size());
    std::fflush(stdout);
  }
  for (auto& t : threads) t.join();
}
