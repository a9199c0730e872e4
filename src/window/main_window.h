// The main window: the composition root. It builds the window from its
// design table, binds the two channels and the shared controls by role,
// composes the subsystems (hot keys, capture, engine, interval controls,
// update) and wires every control event to them. Start-up and Save live in
// startup.cpp and save.cpp.
#pragma once

#include <memory>
#include <string>
#include <system_error>

#include "core/channel.h"
#include "core/unsaved_changes.h"
#include "engine/auto_fire.h"
#include "hotkeys/hot_key_capture.h"
#include "hotkeys/hot_keys.h"
#include "platform/platform_services.h"
#include "update/online_update.h"
#include "window/interval_controls.h"

namespace pulsator {

class MainWindow {
  // Built first: everything below is bound to it.
  std::unique_ptr<Form> window_;

 public:
  // Each subsystem gets only the roles it uses.
  explicit MainWindow(const PlatformServices& services);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  Form& Window() { return *window_; }
  Channel& ChannelOn(Side side) { return side == Side::Left ? left : right; }

  // Loads as a program start does (which ends the process when another copy
  // runs) and shows the window.
  void Start();
  // Start-up: applies the settings file to the window and registers the hot
  // keys. Save runs it again as a reload after a hot-key change.
  void Load();
  // Writes the settings; a changed hot key is registered anew by a reload.
  // Settings that cannot be written are reported and stay unsaved.
  void Save();
  // Every way out (the Exit button, closing the window, and the system's
  // request to end: a signal, the session's end, the display's loss):
  // releases the hot keys and a held button, then ends the process. Nothing
  // is saved.
  void Quit();
  // What every end of the process lets go of first: the hot keys (the
  // system's, for other programs) and any button a channel holds down.
  void LetGoBeforeTheEnd();
  // The web-address label: the online update (the label stays disabled
  // until it has ended without starting the updater).
  void StartUpdate();

  Channel left;
  Channel right;
  CommandButton& save_button;
  CommandButton& exit_button;
  CheckBox& sound_box;            // "Play sound"
  CheckBox& start_minimized_box;  // "Start minimized"
  ComboBox& game_key_list;        // the hidden game key's list
  Label& running_label;           // "RUNNING.."
  Label& web_address_label;
  Label& preview_label;

  UnsavedChanges unsaved;
  HotKeys hot_keys;
  AutoFire auto_fire;
  HotKeyCapture capture;
  IntervalControls intervals;
  OnlineUpdate update;

  // Set by the first load.
  std::string program_folder;  // ends in a path separator
  std::string settings_path;

 private:
  void WireEvents();
  void WireChannel(Channel& channel);
  void FirstLoadSteps();
  void ApplySettings();
  std::error_code WriteSettings();

  PlatformServices services_;
  bool loaded_ = false;
};

}  // namespace pulsator
