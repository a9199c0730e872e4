#include "platform/linux/posix/tick_priority.h"

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <algorithm>
#include <cerrno>
#include <atomic>

namespace pulsator::qt {
namespace {

constexpr int kPriority = 1;  // below audio servers and anything else real-time
// Threads and processes started later (the updater) start normal. The flag is
// kept when lowering too: without privilege, the kernel refuses to clear it.
constexpr int kRealtime = SCHED_RR | SCHED_RESET_ON_FORK;
constexpr int kNormal = SCHED_OTHER | SCHED_RESET_ON_FORK;
// RealtimeKit grants only to threads whose process caps its real-time CPU time.
constexpr rlim_t kRtTimeSoftUs = 100'000;
constexpr rlim_t kRtTimeHardUs = 200'000;
constexpr int kRealtimeKitTimeoutMs = 1000;

std::atomic<pid_t> g_rt_thread{0};

// A thread that has run 100 ms without sleeping is stuck: it goes back to
// normal scheduling instead of the kernel killing the process at the hard cap.
// The signal may interrupt any code between a failed call and its look at
// errno, so the handler leaves errno as it found it.
void OnRtTimeExceeded(int) {
  int interrupted_errno = errno;
  pid_t tid = g_rt_thread.load();
  sched_param normal{};
  if (tid != 0) sched_setscheduler(tid, kNormal, &normal);
  errno = interrupted_errno;
}

bool SetPolicy(pid_t tid, int policy, int priority) {
  sched_param param{};
  param.sched_priority = priority;
  return sched_setscheduler(tid, policy, &param) == 0;
}

// Set again at every raise: at each SIGXCPU the kernel moves the soft limit
// a second up, past the hard one, so that the next overrun would meet the
// hard limit (SIGKILL) first.
bool CapRealtimeTime() {
  struct sigaction action{};
  action.sa_handler = OnRtTimeExceeded;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXCPU, &action, nullptr);
  rlimit limit{};
  if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
  // A hard limit may only be lowered; one set lower than ours stays.
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > kRtTimeHardUs) limit.rlim_max = kRtTimeHardUs;
  limit.rlim_cur = std::min(kRtTimeSoftUs, limit.rlim_max / 2);
  return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

}  // namespace

TickPriority::TickPriority() : thread_id_(static_cast<pid_t>(syscall(SYS_gettid))) {}

TickPriority::~TickPriority() {
  pending_.reset();
  if (wanted_) Lower();
}

void TickPriority::Set(bool raised) {
  if (raised == wanted_) return;
  wanted_ = raised;
  if (raised)
    Raise();
  else
    Lower();
}

void TickPriority::Raise() {
  g_rt_thread = thread_id_;
  if (!CapRealtimeTime()) return;
  if (SetPolicy(thread_id_, kRealtime, kPriority)) return;
  AskRealtimeKit();
}

void TickPriority::Lower() { SetPolicy(thread_id_, kNormal, 0); }

void TickPriority::AskRealtimeKit() {
  if (pending_) return;
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
      "org.freedesktop.RealtimeKit1", "MakeThreadRealtimeWithPID");
  call << static_cast<quint64>(getpid()) << static_cast<quint64>(thread_id_)
       << static_cast<quint32>(kPriority);
  // Asynchronous: the click that starts the channel is not held up by the broker.
  pending_ = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call, kRealtimeKitTimeoutMs));
  QObject::connect(pending_.get(), &QDBusPendingCallWatcher::finished, [this] {
    pending_.release()->deleteLater();
    // Stopped while the broker was still answering.
    if (!wanted_) Lower();
  });
}

}  // namespace pulsator::qt
