// Choosing a channel's hot key: clicking its label (or the ".." button)
// releases the hot keys and opens key editing, where the user presses the key
// (optionally with Shift, Ctrl or Alt held) in the capture box or picks a row
// of the key list. Nothing is registered here: Save does that.
#pragma once

#include <cstdint>
#include <string>

#include "core/channel.h"
#include "core/unsaved_changes.h"
#include "hotkeys/hot_keys.h"
#include "platform/desktop.h"

namespace pulsator {

class HotKeyCapture {
 public:
  HotKeyCapture(Desktop& desktop, HotKeys& hot_keys, Form& window, Channel& left,
                Channel& right, UnsavedChanges& unsaved);

  // Key editing on (list and capture box shown) or off (label and ".."
  // shown, the label's text rebuilt). Leaving it while nothing else was
  // unsaved marks the hot keys as changed.
  void SetEditing(Channel& channel, bool editing);
  // A click on the hot-key label or its ".." button.
  void OpenEditing(Channel& channel);
  // A key pressed in the capture box, with the shift state (1 Shift, 2 Ctrl,
  // 4 Alt). Sets `key` to VirtualKey::NoKey when the box must not handle the
  // key itself.
  void CaptureKey(Channel& channel, VirtualKey& key, int shift);

  // The modifier flags for a shift state, writing the matching prefix;
  // combinations that name no single modifier give 0 and keep the prefix.
  static std::uint8_t ModifierFromShift(int shift, std::string& prefix);

 private:
  Channel& Other(const Channel& channel) { return &channel == &left_ ? right_ : left_; }

  Desktop& desktop_;
  HotKeys& hot_keys_;
  Form& window_;
  Channel& left_;
  Channel& right_;
  UnsavedChanges& unsaved_;
};

}  // namespace pulsator
