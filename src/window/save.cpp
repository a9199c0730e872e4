// The Save command: checks that the two hot keys differ, writes the settings
// (or says why they could not be written) and, when a hot key changed,
// reloads so that the new keys are registered.
#include <cctype>
#include <string>

#include "core/product.h"
#include "settings/settings_file.h"
#include "window/main_window.h"
#include "window/setting_bindings.h"

namespace pulsator {

void MainWindow::Save() {
  // A capture with a modifier held leaves the label with the old prefix;
  // the check compares the hot keys as they will be registered.
  left.ShowHotKeyDescription();
  right.ShowHotKeyDescription();
  const bool clash = right.hotkey_label.Caption() == left.hotkey_label.Caption();
  // Where the desktop fires a key with another combination, the labels name
  // that one again.
  hot_keys.ShowChangedTriggers();
  if (clash) {
    services_.desktop.ShowMessage("You used the same Hotkey twice!", "Wrong Keybindings!",
                                  MessageIcon::Error);
    return;
  }

  // A write that failed changes nothing else: the window keeps the user's
  // changes (and the Save button) for another try.
  if (std::error_code failed = WriteSettings()) {
    // System texts may end in a line break of their own.
    std::string reason = failed.message();
    while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back())))
      reason.pop_back();
    services_.desktop.ShowMessage("The settings were not saved:\r" + reason + "\r" + settings_path,
                                  kAppTitle, MessageIcon::Error);
    return;
  }

  // Both hot-key areas back to display mode, so neither is left half-edited;
  // their ".." buttons only while no channel runs.
  for (Channel* c : {&left, &right}) {
    c->capture_box.SetVisible(false);
    c->key_list.SetVisible(false);
    c->hotkey_label.SetVisible(true);
  }
  auto_fire.LockControls();
  unsaved.Clear();

  // Opening key editing releases the hot keys even when the edit leaves
  // hot_keys_changed unset (Save already shown): they are registered again here.
  if (unsaved.hot_keys_changed || !hot_keys.Registered()) {
    hot_keys.Unregister();
    Load();
    return;
  }
  // A channel switched on or off: its hot key follows at once, without the
  // reload (which would stop a running channel).
  bool changed = false;
  for (Channel* c : {&left, &right}) {
    bool wanted = c->enable_box.Value() != 0;
    changed |= wanted != c->hot_key.wanted;
    c->hot_key.wanted = wanted;
  }
  if (changed) {
    hot_keys.Unregister();
    hot_keys.Register();
  }
}

std::error_code MainWindow::WriteSettings() {
  std::vector<ProfileEntry> entries;
  for (Setting s : SaveOrder())
    if (auto value = BindingOf(s).take(*this)) entries.emplace_back(DefinitionOf(s).key, *value);
  return SettingsFile(services_.profile, services_.files, settings_path).Write(entries);
}

}  // namespace pulsator
