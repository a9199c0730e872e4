// Start-up: the first load at program start and the reload after a hot-key
// change. It applies the settings file to the window (each control's own
// change handling runs as its value is set) and registers the hot keys.
#include <filesystem>

#include "core/product.h"
#include "hotkeys/key_table.h"
#include "platform/event_loop_reentry.h"
#include "settings/settings_file.h"
#include "window/instance_check.h"
#include "window/main_window.h"
#include "window/reason_text.h"
#include "window/setting_bindings.h"

namespace pulsator {
namespace {

std::string WithSeparator(std::string folder) {
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
    folder += static_cast<char>(std::filesystem::path::preferred_separator);
  return folder;
}

}  // namespace

void MainWindow::Load() {
  auto_fire.ShowPlainTitle();
  const bool first_load = !loaded_;
  if (first_load) FirstLoadSteps();

  left.key_list.Clear();
  game_key_list.Clear();
  right.key_list.Clear();
  // A reload stops the channels; a button held down between ticks is let go first.
  auto_fire.StopAll();
  FillKeyLists(left.key_list, game_key_list, right.key_list);
  left.interval_slider.SetMin(10);
  left.interval_slider.SetMax(10000);
  right.interval_slider.SetMax(left.interval_slider.Max());
  right.interval_slider.SetMin(left.interval_slider.Min());

  ApplySettings();
  for (Channel* c : {&left, &right}) {
    c->ShowHotKeyDescription();
    // A row whose code does not fit a hot key (or no row) gives no hot key.
    c->hot_key.key_code = HotKeyCode(c->key_list.SelectedData());
  }
  // Applying the values marked them as changed; they are what the file holds.
  unsaved.Clear();

  if (first_load && start_minimized_box.Value() == 1) {
    window_->SetVisible(true);
    ReenterEventLoop(services_.loop);
    window_->SetState(WindowState::Minimized);
  }

  for (Channel* c : {&left, &right}) c->hot_key.wanted = c->enable_box.Value() != 0;
  hot_keys.Register();
  unsaved.hot_keys_changed = false;
}

void MainWindow::FirstLoadSteps() {
  // Ends the process here when another copy runs.
  EndIfAnotherCopyRuns(services_.instance, services_.process);
  loaded_ = true;
  // The indicators show their "disabled" image; the holders keep both.
  for (Channel* c : {&left, &right}) {
    c->enabled_image.SetPicture(c->indicator.GetPicture());
    c->indicator.SetPicture(c->disabled_image.GetPicture());
  }
  ProcessServices& process = services_.process;
  program_folder = WithSeparator(process.ExecutableDirectory());
  settings_path = WithSeparator(process.SettingsDirectory()) + process.ExecutableName() + ".ini";
}

void MainWindow::ApplySettings() {
  SettingsFile file(services_.profile, services_.files, settings_path);
  SettingValues values = file.ReadAll();
  // The user's settings are there but not in use: they must know why.
  if (std::error_code unreadable = file.Unreadable())
    services_.desktop.ShowMessage("The settings could not be read:\r" + ReasonText(unreadable) + "\r" +
                                      settings_path + "\rThe program runs on its default settings.",
                                  kAppTitle, MessageIcon::Error);
  for (const SettingDefinition& entry : SettingsSchema()) BindingOf(entry.id).apply(*this, values[entry.id]);
}

}  // namespace pulsator
