// A channel: the auto-fire unit of one mouse button. Its controls by role, its
// hot key and whether its button is held down. The program has two, left and
// right; code that works on "a channel" takes one of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/controls.h"
#include "platform/global_hot_keys.h"
#include "platform/pointer_input.h"

namespace pulsator {

enum class Side { Left, Right };

// What sets one channel apart from the other beyond its controls.
struct ChannelTraits {
  Side side;
  const char* control_prefix;  // its controls' names in the design table: "left." ...
  MouseButton button;
  int hot_key_id;
  const char* rate_suffix;     // after the seconds in the rate caption
  bool stop_always_beeps;      // the left channel's stop beeps even without "Play sound"
  bool capture_swallows_keys;  // its capture box keeps every key press from the text box
  // Its capture box selects its whole text on every change (else when it
  // gets the focus).
  bool capture_selects_on_change;
  // Scrolling its key list while shown counts as a hot-key change.
  bool list_scroll_changes_hot_key;
  // Shown when the other channel's capture picks this channel's key.
  const char* key_in_use_text;
};

extern const ChannelTraits kLeftChannel;
extern const ChannelTraits kRightChannel;

// A channel's hot key as the settings give it.
struct HotKeySetting {
  std::uint8_t modifiers = 0;  // ModifierFlags
  // The settings file's modifier text when it is no byte ("abc", "260"): no
  // combination at all, so no hot key, and Save writes it back as it was.
  std::optional<std::string> unreadable_modifiers;
  std::string prefix;          // put before the key's name: "", "CTRL + ", ...
  // The selected key row's key, when its code fits a hot key (1 byte).
  std::optional<VirtualKey> key_code;
  bool wanted = false;         // switched on at the last load: register it (or say why not)
};

// A channel's run as plain data: what the engine works from, kept by the
// window from the channel's settings (interval, hold mode, hot key) and
// shown by it (title, "RUNNING..", locks).
struct RunState {
  bool running = false;
  int interval_ms = 0;
  bool hold = false;        // "Button down between the clicks": read at every tick
  std::string key_caption;  // the hot key as the window names it: "F8", "CTRL + F8"
};

class Channel {
 public:
  // Binds the channel's controls in the window by their role names.
  Channel(const Form& window, const ChannelTraits& traits);
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  const ChannelTraits& traits;

  CheckBox& enable_box;
  Frame& section;
  HScrollBar& interval_slider;  // milliseconds
  TextBox& interval_text;
  Label& rate_caption;
  CheckBox& hold_box;  // "Button down between the clicks"
  Label& hotkey_label;
  CommandButton& edit_button;  // ".."
  ComboBox& key_list;
  TextBox& capture_box;
  PictureBox& indicator;
  PictureBox& enabled_image;   // holders of the indicator's two images
  PictureBox& disabled_image;

  HotKeySetting hot_key;
  RunState run;
  // The button is down in the system right now (hold mode keeps it down
  // between ticks).
  bool button_held = false;

  bool Running() const { return run.running; }
  bool SwitchedOn() const { return enable_box.Value() == 1; }
  // The prefix and the selected key's name; nothing while no row is selected.
  std::optional<std::string> HotKeyDescription() const;
  // Puts the description into the hot-key label (and the run state's key
  // caption); with no row selected both keep their text.
  void ShowHotKeyDescription();
  // Where the desktop fires the hot key with another combination than the
  // one asked for, the label and the title name that one; empty: the asked
  // one again.
  void ShowChangedTrigger(const std::string& trigger);
  // A mouse press on the indicator: while the channel is on, a press of its
  // own button swaps the image.
  void FlipIndicator(MouseButton pressed);
  // The blink step of the start feedback.
  void BlinkIndicator() { FlipIndicator(traits.button); }

 private:
  std::string shown_changed_trigger_;  // what the label shows instead of the asked key
};

}  // namespace pulsator
