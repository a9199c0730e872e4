#include "platform/linux/wlroots/sway_hot_keys.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <cstdio>

#include "platform/linux/wlroots/sway_config.h"
#include "platform/linux/wlroots/sway_config_files.h"
#include "platform/linux/wlroots/sway_key_combo.h"

namespace pulsator::wlroots {
namespace {

// The command our bindings run: sway's no-op, with a tag naming the id. The
// binding event hands the command back, which tells our presses apart.
constexpr char kTagPrefix[] = "nop pulsator-hot-key-";
// Once per press, held or not; and through a window that inhibits shortcuts.
constexpr char kBindFlags[] = "--no-repeat --inhibited --no-warn";

std::string TagOf(int id) { return kTagPrefix + std::to_string(id); }

QJsonDocument Json(const std::string& text) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(text));
}

}  // namespace

SwayHotKeys::SwayHotKeys() = default;

SwayHotKeys::~SwayHotKeys() {
  notifier_.reset();
  UnbindAll();
}

bool SwayHotKeys::Connect(const char* socket_path) {
  notifier_.reset();
  if (!socket_path || !*socket_path || !commands_.Connect(socket_path) || !events_.Connect(socket_path)) {
    commands_.Close();
    events_.Close();
    return false;
  }
  const std::optional<std::string> reply =
      events_.Request(ipc::kSubscribe, R"(["binding","workspace","shutdown"])");
  if (!reply || !Json(*reply).object().value(QStringLiteral("success")).toBool()) {
    commands_.Close();
    events_.Close();
    return false;
  }
  notifier_ = std::make_unique<QSocketNotifier>(events_.Fd(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
  return true;
}

void SwayHotKeys::SetPressHandler(std::function<void(int)> on_press) { on_press_ = std::move(on_press); }

bool SwayHotKeys::Run(const std::string& command) {
  const std::optional<std::string> reply = commands_.Request(ipc::kRunCommand, command);
  if (!reply) {
    error_ = "sway did not answer";
    return false;
  }
  const QJsonArray results = Json(*reply).array();
  for (const QJsonValue& result : results)
    if (!result.toObject().value(QStringLiteral("success")).toBool()) {
      error_ = result.toObject().value(QStringLiteral("error")).toString().toStdString();
      return false;
    }
  return !results.isEmpty();
}

std::optional<std::vector<std::string>> SwayHotKeys::UserCombos() {
  const std::optional<std::string> reply = commands_.Request(ipc::kGetConfig, "");
  if (!reply) return std::nullopt;
  const std::string text = Json(*reply).object().value(QStringLiteral("config")).toString().toStdString();
  return BoundCombos(text, MainConfigPath(text), ReadIncludedFiles);
}

bool SwayHotKeys::Bind(int id, Wanted& wanted) {
  wanted.bound = Run(std::string("bindsym ") + kBindFlags + " " + wanted.combo + " " + TagOf(id));
  return wanted.bound;
}

void SwayHotKeys::Unbind(Wanted& wanted) {
  if (!wanted.bound) return;
  // sway tells bindings apart by their flags: the same ones remove it.
  Run(std::string("unbindsym ") + kBindFlags + " " + wanted.combo);
  wanted.bound = false;
}

HotKeyResult SwayHotKeys::Register(int id, std::uint8_t modifiers, VirtualKey key_code) {
  Unregister(id);
  const std::optional<std::string> combo = SwayComboFor(modifiers, key_code);
  if (!combo) return HotKeyResult::NotAvailable;
  const std::optional<SwayCombo> asked = ReadSwayCombo(*combo);
  if (!asked) return HotKeyResult::NotAvailable;
  for (const auto& [other, wanted] : wanted_)
    if (ReadSwayCombo(wanted.combo) == asked) return HotKeyResult::Taken;
  const std::optional<std::vector<std::string>> user = UserCombos();
  if (!user) {
    error_ = "sway did not answer";
    return HotKeyResult::NotAvailable;
  }
  if (BindsCombo(*user, *asked)) {
    error_ = "sway's configuration binds " + *combo;
    return HotKeyResult::Taken;
  }
  Wanted wanted{*combo, false};
  if (!Bind(id, wanted)) return HotKeyResult::NotAvailable;
  wanted_[id] = wanted;
  return HotKeyResult::Registered;
}

void SwayHotKeys::Unregister(int id) {
  auto it = wanted_.find(id);
  if (it == wanted_.end()) return;
  Unbind(it->second);
  wanted_.erase(it);
}

void SwayHotKeys::UnbindAll() {
  for (auto& [id, wanted] : wanted_) Unbind(wanted);
}

std::string SwayHotKeys::BoundCombo(int id) const {
  auto it = wanted_.find(id);
  return it != wanted_.end() && it->second.bound ? it->second.combo : std::string();
}

void SwayHotKeys::BindAgain() {
  // The reload dropped them all.
  for (auto& [id, wanted] : wanted_) wanted.bound = false;
  const std::optional<std::vector<std::string>> user = UserCombos();
  if (!user) return;
  for (auto& [id, wanted] : wanted_) {
    const std::optional<SwayCombo> combo = ReadSwayCombo(wanted.combo);
    if (combo && BindsCombo(*user, *combo)) {
      // The user's binding now; ours would replace it without a word.
      std::fprintf(stderr, "sway's configuration now binds %s: that hot key no longer reaches the tool\n",
                   wanted.combo.c_str());
      continue;
    }
    Bind(id, wanted);
  }
}

bool SwayHotKeys::IdOfTag(const std::string& command, int* id) const {
  for (const auto& [wanted_id, wanted] : wanted_)
    if (wanted.bound && command == TagOf(wanted_id)) {
      *id = wanted_id;
      return true;
    }
  return false;
}

void SwayHotKeys::ReadEvents() {
  std::vector<IpcMessage> events;
  const bool open = events_.ReadEvents(events);
  for (const IpcMessage& event : events) {
    const QJsonObject body = Json(event.payload).object();
    const QString change = body.value(QStringLiteral("change")).toString();
    if (event.type == ipc::kBindingEvent) {
      const std::string command =
          body.value(QStringLiteral("binding")).toObject().value(QStringLiteral("command")).toString().toStdString();
      int id = 0;
      if (IdOfTag(command, &id) && on_press_) on_press_(id);
    } else if (event.type == ipc::kWorkspaceEvent && change == QStringLiteral("reload")) {
      BindAgain();
    }
  }
  if (!open) {
    // sway ended (or its socket broke): nothing more will come. The
    // notifier is the caller: it goes once this returns.
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
    for (auto& [id, wanted] : wanted_) wanted.bound = false;
    commands_.Close();
  }
}

}  // namespace pulsator::wlroots
