// Global hot keys on sway, which offers no GlobalShortcuts portal: bindings
// added at run time through sway's IPC socket ($SWAYSOCK), each running
// `nop` with a tag of ours, and the presses read from sway's `binding` events.
//
// How sway behaves shapes this: a `bindsym` on a combination the user bound
// silently replaces the user's binding, so the configuration is read first
// and such a key is reported taken; a `reload` drops every binding added at
// run time (sway then sends a workspace event "reload"), so they are added
// again; a binding lives on in sway after its client ends, so every way out
// removes ours. `--no-repeat` makes a held key one press; `--inhibited`
// keeps the key working while a window (a game) inhibits shortcuts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/global_hot_keys.h"
#include "platform/linux/wlroots/i3_ipc.h"

class QSocketNotifier;

namespace pulsator::wlroots {

class SwayHotKeys : public GlobalHotKeys {
 public:
  SwayHotKeys();
  ~SwayHotKeys();
  SwayHotKeys(const SwayHotKeys&) = delete;
  SwayHotKeys& operator=(const SwayHotKeys&) = delete;

  // Connects to sway's socket (the value of $SWAYSOCK); false where there is
  // none or it does not answer. Presses are read on the event loop (Qt's).
  bool Connect(const char* socket_path);

  void SetPressHandler(std::function<void(int id)> on_press) override;
  // Registered; Taken where sway's configuration binds the combination (or
  // another id of ours holds it); NotAvailable where the key has no name
  // sway knows or sway does not answer.
  HotKeyResult Register(int id, std::uint8_t modifiers, VirtualKey key_code) override;
  void Unregister(int id) override;
  // Removes every binding of ours from sway; the ids stay wanted (a later
  // Register binds again). Every way out runs it.
  void UnbindAll();

  // The combination an id is bound to in sway; empty when none.
  std::string BoundCombo(int id) const;
  std::string LastError() const { return error_; }

 private:
  struct Wanted {
    std::string combo;  // sway's name of the combination ("Ctrl+F8")
    bool bound = false;
  };
  // Runs one sway command; false with the error kept when sway refuses it.
  bool Run(const std::string& command);
  bool Bind(int id, Wanted& wanted);
  void Unbind(Wanted& wanted);
  // The combinations the user's configuration binds in the default mode;
  // none when sway does not answer.
  std::optional<std::vector<std::string>> UserCombos();
  void ReadEvents();
  // After a reload: every wanted key again, unless the new configuration
  // binds it now.
  void BindAgain();
  bool IdOfTag(const std::string& command, int* id) const;

  IpcSocket commands_;
  IpcSocket events_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<int, Wanted> wanted_;
  std::function<void(int)> on_press_;
  std::string error_;
};

}  // namespace pulsator::wlroots
