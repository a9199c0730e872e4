// The window's sign of unsaved settings: the Save button shows while there
// are any. Every change of a setting marks it; a load and a completed Save
// clear it.
#pragma once

#include "platform/controls.h"

namespace pulsator {

struct UnsavedChanges {
  explicit UnsavedChanges(CommandButton& button) : save_button(button) {}

  CommandButton& save_button;
  // A hot key was edited since the last registration: Save then reloads.
  bool hot_keys_changed = false;

  bool Any() const { return save_button.Visible(); }
  void Mark() { save_button.SetVisible(true); }
  void Clear() { save_button.SetVisible(false); }
};

}  // namespace pulsator
