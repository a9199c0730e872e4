#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/portable/profile_file.h"
#include "platform/portable/standard_files.h"
#include "platform/system_signatures.h"

namespace pulsator {
namespace {

constexpr DeadlineScheduler::Nanos kNanosPerMilli = 1'000'000;

}  // namespace

FakePlatform::FakePlatform() = default;

FakePlatform::~FakePlatform() {
  // Timers that outlive us must not call back into a dead platform.
  for (Timer* timer : armed_) timer->SetService(nullptr);
}

void FakePlatform::Post(Millis at, std::function<void()> action) {
  posted_.push_back({at, next_order_++, std::move(action)});
}

bool FakePlatform::DispatchOne(Millis until) {
  auto post = std::min_element(posted_.begin(), posted_.end(), [](const Posted& a, const Posted& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  std::optional<DeadlineScheduler::Nanos> tick = timers_.NextDue();
  bool post_ready = post != posted_.end() && post->due <= until;
  bool tick_ready = tick && *tick <= until * kNanosPerMilli;
  if (!post_ready && !tick_ready) return false;
  if (post_ready && (!tick_ready || post->due * kNanosPerMilli <= *tick)) {
    now_ = std::max(now_, post->due);
    auto action = std::move(post->action);
    posted_.erase(post);
    action();
    return true;
  }
  // Virtual time stands still while a handler runs: the tick happens at its
  // deadline, or now when the thread was busy past it.
  now_ = std::max(now_, (*tick + kNanosPerMilli - 1) / kNanosPerMilli);
  if (Timer* timer = timers_.TakeDue(now_ * kNanosPerMilli)) timer->Fire();
  return true;
}

void FakePlatform::RunUntil(Millis until) {
  while (DispatchOne(until)) {
  }
  now_ = std::max(now_, until);
}

void FakePlatform::ProcessPendingEvents() {
  ++pending_event_turns;
  while (DispatchOne(now_)) {
  }
}

void FakePlatform::Arm(Timer& timer, int interval_ms) {
  armed_.insert(&timer);
  timers_.Arm(timer, now_ * kNanosPerMilli, DeadlineScheduler::Nanos{interval_ms} * kNanosPerMilli);
}

void FakePlatform::Disarm(Timer& timer) {
  armed_.erase(&timer);
  timers_.Disarm(timer);
}

void FakePlatform::SendButton(MouseButton button, bool down) {
  mouse.push_back({now_, {button, down}});
  if (on_mouse) on_mouse(mouse.back());
}

void FakePlatform::Beep() { beeps.push_back(now_); }

void FakePlatform::ShowMessage(const std::string& text, const std::string& title,
                               MessageIcon icon) {
  messages.push_back({now_, text, title, icon});
  if (on_message_box) on_message_box(messages.back());
}

void FakePlatform::OpenWindow(Form& form) { open_windows.push_back(&form); }

void FakePlatform::CloseWindow(Form& form) { std::erase(open_windows, &form); }

void FakePlatform::SetPressHandler(std::function<void(int id)> on_press) {
  on_hot_key_ = std::move(on_press);
}

HotKeyResult FakePlatform::Register(int id, std::uint8_t modifiers, VirtualKey key_code) {
  if (missing_keys_.count(key_code)) return HotKeyResult::NotAvailable;
  Combination combo{modifiers, key_code};
  if (registrations_.count(combo) || taken_.count(combo)) return HotKeyResult::Taken;
  for (const auto& [c, registered] : registrations_)
    if (registered == id) return HotKeyResult::Taken;  // an id holds one key
  registrations_[combo] = id;
  return HotKeyResult::Registered;
}

void FakePlatform::Unregister(int id) {
  std::erase_if(registrations_, [id](const auto& entry) { return entry.second == id; });
}

std::string FakePlatform::ChangedTrigger(int id) const {
  auto it = changed_triggers.find(id);
  return it == changed_triggers.end() ? std::string() : it->second;
}

void FakePlatform::TakeHotKey(std::uint8_t modifiers, VirtualKey key_code) {
  taken_.insert({modifiers, key_code});
}

bool FakePlatform::IsRegistered(std::uint8_t modifiers, VirtualKey key_code) const {
  return registrations_.count({modifiers, key_code}) != 0;
}

bool FakePlatform::PostHotKey(std::uint8_t modifiers, VirtualKey key_code) {
  auto it = registrations_.find({modifiers, key_code});
  if (it == registrations_.end()) return false;
  int id = it->second;
  Post(now_, [this, id] {
    if (on_hot_key_) on_hot_key_(id);
  });
  return true;
}

bool FakePlatform::PressHotKey(std::uint8_t modifiers, VirtualKey key_code) {
  bool delivered = PostHotKey(modifiers, key_code);
  RunUntil(now_);
  return delivered;
}

CheckedStart FakePlatform::StartCheckedProgram(const std::string& program_file,
                                               const std::string& command_line,
                                               const std::string& working_directory,
                                               const AcceptProgram& accept) {
  if (!accept(system::FileSha256(Resolve(program_file)))) return CheckedStart::Refused;
  started_processes.push_back(command_line);
  started_in.push_back(working_directory);
  return start_process_succeeds ? CheckedStart::Started : CheckedStart::NotStarted;
}

void FakePlatform::EndProcess() {
  ended = true;
  ++ends_;
  throw ProcessEnded{};
}

void FakePlatform::AskToQuit() {
  Post(now_, [this] {
    // A copy: the handler may replace itself.
    if (auto on_quit = on_quit_) on_quit();
    EndProcess();
  });
  RunUntil(now_);
}

bool FakePlatform::OpenWebPage(const std::string& url) {
  opened_pages.push_back(url);
  return open_web_page_succeeds;
}

void FakePlatform::StartDownload(const std::string& url, const std::string& file, std::uint64_t max_bytes,
                                 std::function<void(bool ok)> done) {
  downloads.emplace_back(url, file);
  download_limits.push_back(max_bytes);
  Post(now_ + download_time, [this, url, file, max_bytes, started_in_life = ends_, done = std::move(done)] {
    // A download does not outlive the process: nothing lands, nothing runs.
    if (ends_ != started_in_life) return;
    bool ok = download && download(url, file);
    if (ok && !FileExists(file)) CreateEmptyFile(file);
    std::error_code error;
    if (ok && std::filesystem::file_size(Resolve(file), error) > max_bytes) ok = false;
    if (!ok) RemoveFile(file);
    done(ok);
  });
}

std::optional<Sha256Digest> FakePlatform::FileSha256(const std::string& path) {
  return system::FileSha256(Resolve(path));
}

bool FakePlatform::VerifyP256Sha256(const P256PublicKey& key, std::string_view data,
                                    const P256Signature& signature) {
  return system::VerifyP256Sha256(key, data, signature);
}

std::string FakePlatform::Resolve(const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_absolute() || current_directory.empty()) return path;
  return (std::filesystem::path(current_directory) / p).string();
}

bool FakePlatform::FileExists(const std::string& path) { return portable::FileExists(Resolve(path)); }

bool FakePlatform::CreateEmptyFile(const std::string& path) {
  return portable::CreateEmptyFile(Resolve(path), Files());
}

std::optional<std::string> FakePlatform::ReadSmallFile(const std::string& path, std::size_t limit) {
  return portable::ReadSmallFile(Resolve(path), limit);
}

bool FakePlatform::RemoveFile(const std::string& path) { return portable::RemoveFile(Resolve(path)); }

ProfileValues FakePlatform::ReadProfileStrings(const std::string& section,
                                               const std::vector<std::string>& keys,
                                               const std::string& path) {
  portable::SectionValues read = portable::ReadProfileStrings(section, keys, Resolve(path), Files());
  return {std::move(read.values), read.error};
}

std::error_code FakePlatform::WriteProfileStrings(const std::string& section,
                                                  const std::vector<ProfileEntry>& entries,
                                                  const std::string& path) {
  return portable::WriteProfileStrings(section, entries, Resolve(path), Files());
}

bool FakePlatform::AnotherInstanceRunning(const std::string&) { return another_instance; }

void FakePlatform::ActivateOtherInstance(const std::string& app_name) {
  activated_instances.push_back(app_name);
}

}  // namespace pulsator
