#include "core/channel.h"

namespace pulsator {

const ChannelTraits kLeftChannel{
    Side::Left, "left.", MouseButton::Left, 0, " sec", true, false, false, true,
    "Already in use for the left Mouse-Button!"};
const ChannelTraits kRightChannel{
    Side::Right, "right.", MouseButton::Right, 1, " sec.", false, true, true, false,
    "Already in use for the Right Mouse-Button!"};

namespace {

template <typename T>
T& Bind(const Form& window, const ChannelTraits& traits, const char* role) {
  return window.Get<T>(std::string(traits.control_prefix) + role);
}

}  // namespace

Channel::Channel(const Form& window, const ChannelTraits& traits_)
    : traits(traits_),
      enable_box(Bind<CheckBox>(window, traits, "enable_box")),
      section(Bind<Frame>(window, traits, "section")),
      interval_slider(Bind<HScrollBar>(window, traits, "interval_slider")),
      interval_text(Bind<TextBox>(window, traits, "interval_text")),
      rate_caption(Bind<Label>(window, traits, "rate_caption")),
      hold_box(Bind<CheckBox>(window, traits, "hold_box")),
      hotkey_label(Bind<Label>(window, traits, "hotkey_label")),
      edit_button(Bind<CommandButton>(window, traits, "edit_button")),
      key_list(Bind<ComboBox>(window, traits, "key_list")),
      capture_box(Bind<TextBox>(window, traits, "capture_box")),
      indicator(Bind<PictureBox>(window, traits, "indicator")),
      enabled_image(Bind<PictureBox>(window, traits, "enabled_image")),
      disabled_image(Bind<PictureBox>(window, traits, "disabled_image")) {
  run.key_caption = hotkey_label.Caption();
}

std::optional<std::string> Channel::HotKeyDescription() const {
  std::optional<std::string> name = key_list.SelectedText();
  if (!name) return std::nullopt;
  return hot_key.prefix + *name;
}

void Channel::ShowHotKeyDescription() {
  if (auto description = HotKeyDescription()) {
    hotkey_label.SetCaption(*description);
    run.key_caption = *description;
    shown_changed_trigger_.clear();
  }
}

void Channel::ShowChangedTrigger(const std::string& trigger) {
  if (trigger == shown_changed_trigger_) return;
  if (trigger.empty()) {
    ShowHotKeyDescription();
    return;
  }
  shown_changed_trigger_ = trigger;
  hotkey_label.SetCaption(trigger);
  run.key_caption = trigger;
}

void Channel::FlipIndicator(MouseButton pressed) {
  if (enable_box.Value() == 0 || pressed != traits.button) return;
  const Picture& on = enabled_image.GetPicture();
  const Picture& off = disabled_image.GetPicture();
  // Which image shows is told by the image object, never by its pixels.
  indicator.SetPicture(indicator.GetPicture() == on ? off : on);
}

}  // namespace pulsator
