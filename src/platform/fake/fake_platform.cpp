#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/portable/files.h"
#include "platform/portable/profile_file.h"

namespace pulsator {
namespace {

std::intptr_t DefaultWindowProc(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) {
  return 0;
}

}  // namespace

FakePlatform::FakePlatform() = default;

FakePlatform::~FakePlatform() {
  // Timers that outlive us must not call back into a dead platform.
  for (auto& [timer, slot] : timers_) timer->SetService(nullptr);
}

void FakePlatform::Post(Millis at, std::function<void()> action) {
  posted_.push_back({at, next_order_++, std::move(action)});
}

bool FakePlatform::DispatchOne(Millis until) {
  // Posted messages come before timer ticks due at the same time.
  auto post = std::min_element(posted_.begin(), posted_.end(), [](const Posted& a, const Posted& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  Timer* timer = nullptr;
  TimerSlot best{0, 0, std::numeric_limits<Millis>::max(), 0};
  for (auto& [t, slot] : timers_)
    if (slot.due < best.due || (slot.due == best.due && slot.order < best.order)) {
      timer = t;
      best = slot;
    }
  bool post_ready = post != posted_.end() && post->due <= until;
  bool timer_ready = timer && best.due <= until;
  if (!post_ready && !timer_ready) return false;
  if (post_ready && (!timer_ready || post->due <= best.due)) {
    now_ = std::max(now_, post->due);
    auto action = std::move(post->action);
    posted_.erase(post);
    action();
    return true;
  }
  now_ = std::max(now_, best.due);
  // The next deadline counts from the arm instant, never from this tick; the
  // ones already past are dropped, not queued.
  TimerSlot& slot = timers_[timer];
  Millis passed = (now_ - slot.origin) / slot.interval + 1;
  slot.due = slot.origin + passed * slot.interval;
  timer->Fire();
  return true;
}

void FakePlatform::RunUntil(Millis until) {
  while (DispatchOne(until)) {
  }
  now_ = std::max(now_, until);
}

void FakePlatform::DoEvents() {
  ++do_events_calls;
  while (DispatchOne(now_)) {
  }
}

void FakePlatform::Arm(Timer& timer, int interval_ms) {
  timers_[&timer] = {now_, interval_ms, now_ + interval_ms, next_order_++};
}

void FakePlatform::Disarm(Timer& timer) { timers_.erase(&timer); }

void FakePlatform::MouseEvent(std::uint32_t flags) { mouse.push_back({now_, flags}); }

void FakePlatform::Beep() { beeps.push_back(now_); }

void FakePlatform::MessageBox(const std::string& text, const std::string& title, MessageIcon icon) {
  messages.push_back({now_, text, title, icon});
  if (on_message_box) on_message_box(messages.back());
}

WindowHandle FakePlatform::CreateWindowFor(Form& form) {
  WindowHandle handle = next_window_++;
  windows_[handle] = {&form, &DefaultWindowProc};
  return handle;
}

void FakePlatform::DestroyWindow(WindowHandle window) {
  for (auto it = registrations_.begin(); it != registrations_.end();)
    it = it->second.window == window ? registrations_.erase(it) : std::next(it);
  windows_.erase(window);
}

WndProc FakePlatform::SetWindowProc(WindowHandle window, WndProc proc) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return nullptr;
  return std::exchange(it->second.proc, proc);
}

WndProc FakePlatform::CurrentWindowProc(WindowHandle window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.proc;
}

std::intptr_t FakePlatform::CallWindowProc(WndProc proc, WindowHandle window,
                                           std::uint32_t message, std::uintptr_t wparam,
                                           std::intptr_t lparam) {
  return proc ? proc(window, message, wparam, lparam) : 0;
}

std::intptr_t FakePlatform::SendMessage(WindowHandle window, std::uint32_t message,
                                        std::uintptr_t wparam, std::intptr_t lparam) {
  WndProc proc = CurrentWindowProc(window);
  return proc ? proc(window, message, wparam, lparam) : 0;
}

bool FakePlatform::RegisterHotKey(WindowHandle window, int id, std::uint8_t modifiers,
                                  std::uint32_t key_code) {
  auto combo = std::make_pair(modifiers, key_code);
  if (!windows_.count(window) || registrations_.count(combo) ||
      std::find(taken_.begin(), taken_.end(), combo) != taken_.end())
    return false;
  for (auto& [c, r] : registrations_)
    if (r.window == window && r.id == id) return false;  // id in use on this window
  registrations_[combo] = {window, id};
  return true;
}

void FakePlatform::UnregisterHotKey(WindowHandle window, int id) {
  for (auto it = registrations_.begin(); it != registrations_.end(); ++it)
    if (it->second.window == window && it->second.id == id) {
      registrations_.erase(it);
      return;
    }
}

void FakePlatform::TakeHotKey(std::uint8_t modifiers, std::uint32_t key_code) {
  taken_.emplace_back(modifiers, key_code);
}

bool FakePlatform::IsRegistered(std::uint8_t modifiers, std::uint32_t key_code) const {
  return registrations_.count({modifiers, key_code}) != 0;
}

bool FakePlatform::PostHotKey(std::uint8_t modifiers, std::uint32_t key_code) {
  auto it = registrations_.find({modifiers, key_code});
  if (it == registrations_.end()) return false;
  Registration r = it->second;
  Post(now_, [this, r] { SendMessage(r.window, kWmHotKey, static_cast<std::uintptr_t>(r.id), 0); });
  return true;
}

bool FakePlatform::PressHotKey(std::uint8_t modifiers, std::uint32_t key_code) {
  bool delivered = PostHotKey(modifiers, key_code);
  RunUntil(now_);
  return delivered;
}

std::string FakePlatform::GetProfileString(const std::string& section, const std::string& key,
                                           const std::string& path) {
  return portable::ReadProfileString(section, key, Resolve(path));
}

bool FakePlatform::WriteProfileString(const std::string& section, const std::string& key,
                                      const std::string& value, const std::string& path) {
  return portable::WriteProfileString(section, key, value, Resolve(path));
}

std::string FakePlatform::Resolve(const std::string& path) const {
  return portable::ResolveIn(current_directory, path);
}

bool FakePlatform::FileExists(const std::string& path) {
  return portable::FileExists(Resolve(path));
}

bool FakePlatform::CreateEmptyFile(const std::string& path) {
  return portable::CreateEmptyFile(Resolve(path));
}

bool FakePlatform::StartProcess(const std::string& command_line) {
  started_processes.push_back(command_line);
  return start_process_succeeds;
}

void FakePlatform::EndProcess() {
  ended = true;
  throw ProcessEnded{};
}

bool FakePlatform::DownloadToFile(const std::string& url, const std::string& file) {
  downloads.emplace_back(url, file);
  bool ok = download && download(url, file);
  if (ok && !FileExists(file)) CreateEmptyFile(file);
  return ok;
}

bool FakePlatform::PreviousInstanceRunning(const std::string&) { return another_instance; }

void FakePlatform::ActivatePreviousInstance(const std::string& app_title) {
  activated_instances.push_back(app_title);
}

}  // namespace pulsator
