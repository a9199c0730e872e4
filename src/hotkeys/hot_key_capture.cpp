#include "hotkeys/hot_key_capture.h"

namespace pulsator {
namespace {

const char* const kPressKey = "Press Key here..";

}  // namespace

HotKeyCapture::HotKeyCapture(Desktop& desktop, HotKeys& hot_keys, Form& window, Channel& left,
                             Channel& right, UnsavedChanges& unsaved)
    : desktop_(desktop),
      hot_keys_(hot_keys),
      window_(window),
      left_(left),
      right_(right),
      unsaved_(unsaved) {}

void HotKeyCapture::SetEditing(Channel& channel, bool editing) {
  channel.edit_button.SetVisible(!editing);
  channel.ShowHotKeyDescription();
  channel.key_list.SetVisible(editing);
  channel.hotkey_label.SetVisible(!editing);
  channel.capture_box.SetVisible(editing);
  if (!unsaved_.Any()) {
    unsaved_.save_button.SetVisible(!editing);
    unsaved_.hot_keys_changed = !editing;
  }
}

std::uint8_t HotKeyCapture::ModifierFromShift(int shift, std::string& prefix) {
  switch (shift) {
    case 0: prefix = ""; return 0;
    case 1: prefix = "Shift + "; return kModShift;
    case 2: prefix = "CTRL + "; return kModControl;
    case 4: prefix = " Alt + "; return kModAlt;
    case 6: prefix = "Alt + "; return kModAlt;
    default: return 0;  // other combinations keep the prefix
  }
}

void HotKeyCapture::OpenEditing(Channel& channel) {
  // The key being chosen must be free to press.
  hot_keys_.Unregister();
  SetEditing(channel, true);
  channel.capture_box.SetText(kPressKey);
  window_.SetFocus(&channel.capture_box);
}

void HotKeyCapture::CaptureKey(Channel& channel, VirtualKey& key, int shift) {
  const std::int32_t code = CodeOf(key);
  ComboBox& list = channel.key_list;
  int found = -1;
  for (int i = 0; i < list.ListCount(); ++i)
    if (list.ItemData(i) == code) {
      found = i;
      break;
    }
  if (found < 0) {
    if (channel.traits.capture_swallows_keys) key = VirtualKey::NoKey;
    return;
  }
  // The other channel's key is taken, whatever its modifiers; with no row
  // selected there it has none.
  Channel& other = Other(channel);
  if (other.key_list.SelectedData() == code) {
    desktop_.ShowMessage(other.traits.key_in_use_text, "Already in use",
                         MessageIcon::Information);
    return;
  }
  // The list's click returns the area to display mode (with the old prefix).
  list.SetListIndex(found);
  HotKeySetting& setting = channel.hot_key;
  setting.modifiers = 0;
  setting.unreadable_modifiers.reset();
  if (key != VirtualKey::Control && key != VirtualKey::Menu)
    setting.modifiers = ModifierFromShift(shift, setting.prefix);
  if (shift == 0) SetEditing(channel, false);
  if (channel.traits.capture_swallows_keys) key = VirtualKey::NoKey;
}

}  // namespace pulsator
