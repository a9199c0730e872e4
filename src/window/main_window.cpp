#include "window/main_window.h"

#include "core/product.h"
#include "release/release_identity.h"
#include "window/enable_switches.h"
#include "window/main_window_design.h"

namespace pulsator {
namespace {

constexpr int kEnter = 13;

}  // namespace

MainWindow::MainWindow(const PlatformServices& services)
    : window_(BuildMainWindow()),
      left(*window_, kLeftChannel),
      right(*window_, kRightChannel),
      save_button(window_->Get<CommandButton>("save_button")),
      exit_button(window_->Get<CommandButton>("exit_button")),
      sound_box(window_->Get<CheckBox>("sound_box")),
      start_minimized_box(window_->Get<CheckBox>("start_minimized_box")),
      game_key_list(window_->Get<ComboBox>("game_key.key_list")),
      running_label(window_->Get<Label>("running_label")),
      web_address_label(window_->Get<Label>("web_address_label")),
      preview_label(window_->Get<Label>("preview_label")),
      unsaved(save_button),
      hot_keys(services.hot_keys, services.desktop, left, right),
      auto_fire(services.pointer, services.loop, services.timers, services.desktop, left, right,
                {*window_, running_label, sound_box}),
      capture(services.desktop, hot_keys, *window_, left, right, unsaved),
      intervals(preview_label, unsaved, services.timers, services.desktop),
      update(services.update, services.process, services.files, services.signatures, services.desktop),
      services_(services) {
  WireEvents();
  // A signal, the session's end or the display's loss ends the program the
  // way Exit does.
  services_.process.SetQuitHandler([this] { Quit(); });
}

MainWindow::~MainWindow() {
  services_.process.SetQuitHandler(nullptr);
  services_.desktop.CloseWindow(*window_);
}

void MainWindow::Start() {
  // The window exists (hidden) before the load runs, so that a start
  // minimized can show it; the load may end the process for a second copy.
  window_->SetVisible(false);
  services_.desktop.OpenWindow(*window_);
  Load();
  window_->SetVisible(true);
}

void MainWindow::Quit() {
  update.Abandon();
  LetGoBeforeTheEnd();
  services_.process.EndProcess();
}

void MainWindow::LetGoBeforeTheEnd() {
  hot_keys.Unregister();
  // Ending stops the click timers; a held button must not stay down in the
  // system, whether or not its channel is still switched on.
  auto_fire.ReleaseHeldButtons();
}

void MainWindow::StartUpdate() {
  // Disabled while the update runs (its download included), so a repeated
  // click starts no second one.
  web_address_label.SetEnabled(false);
  const ReleaseIdentity& release = ThisRelease();
  UpdateRequest request{release.base_address + release.program_path,
                        services_.process.ExecutableFileName(),
                        release.updater_file,
                        release.base_address + release.updater_path,
                        "",
                        program_folder,
                        release.version,
                        release.public_key,
                        kMakerPage};
  update.Start(request, [this] { web_address_label.SetEnabled(true); });
}

// Every event the window handles, in one place.
void MainWindow::WireEvents() {
  window_->Unload = [this] { Quit(); };
  exit_button.Click = [this] { Quit(); };
  save_button.Click = [this] { Save(); };
  web_address_label.Click = [this] { StartUpdate(); };
  // The channels click on while the update waits for its download (which
  // may fail and leave the tool running); the tool lets go only as it ends
  // for the updater.
  update.before_end = [this] { LetGoBeforeTheEnd(); };
  for (Control* marks_unsaved : std::initializer_list<Control*>{
           &start_minimized_box, &sound_box, &game_key_list})
    marks_unsaved->Click = [this] { unsaved.Mark(); };
  hot_keys.on_press = [this](Channel& channel) { auto_fire.Toggle(channel); };
  WireChannel(left);
  WireChannel(right);
}

void MainWindow::WireChannel(Channel& c) {
  // The run state follows the channel's settings as the window holds them.
  c.run.interval_ms = c.interval_slider.Value();
  c.run.hold = c.hold_box.Value() == 1;
  c.hold_box.Click = [this, &c] {
    c.run.hold = c.hold_box.Value() == 1;
    unsaved.Mark();
  };
  c.enable_box.Click = [this, &c] { ApplyEnableSwitch(c, unsaved); };
  c.indicator.MouseDown = [&c](MouseButton button, int, float, float) { c.FlipIndicator(button); };

  c.interval_slider.Change = [this, &c] { intervals.SliderChanged(c); };
  c.interval_slider.GotFocus = [this, &c] { intervals.StartPreview(c.interval_slider.Value()); };
  c.interval_slider.LostFocus = [this] { intervals.StopPreview(); };
  c.interval_text.KeyPress = [this, &c](int& key) {
    if (key == kEnter) intervals.ApplyText(c);
  };
  // Leaving the box applies the text exactly as Enter does.
  c.interval_text.LostFocus = [this, &c] { intervals.ApplyText(c); };

  c.hotkey_label.Click = [this, &c] { capture.OpenEditing(c); };
  c.edit_button.Click = [this, &c] { capture.OpenEditing(c); };
  c.key_list.Click = [this, &c] { capture.SetEditing(c, false); };
  c.key_list.Change = [this, &c] { capture.SetEditing(c, false); };
  if (c.traits.list_scroll_changes_hot_key) {
    c.key_list.Scroll = [this, &c] {
      if (c.key_list.Visible()) unsaved.hot_keys_changed = true;
      unsaved.Mark();
    };
  }
  c.capture_box.KeyDown = [this, &c](VirtualKey& key, int shift) {
    capture.CaptureKey(c, key, shift);
  };
  auto select_all = [&box = c.capture_box] {
    box.SetSelection(0, static_cast<int>(box.Text().size()));
  };
  if (c.traits.capture_selects_on_change)
    c.capture_box.Change = select_all;
  else
    c.capture_box.GotFocus = select_all;
}

}  // namespace pulsator
