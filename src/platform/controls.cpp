#include "platform/controls.h"

#include <algorithm>

namespace pulsator {

void Control::Move(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Notify(Property::Geometry);
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Notify(Property::Visible);
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Notify(Property::Enabled);
}

bool Control::ShownOnScreen() const {
  for (const Control* c = this; c; c = c->container_)
    if (!c->visible_ && c->kind_ != ControlKind::Form) return false;
  return true;
}

bool Control::UsableOnScreen() const {
  for (const Control* c = this; c; c = c->container_)
    if (!c->enabled_) return false;
  return ShownOnScreen();
}

void Control::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Notify(Property::Caption);
}

void Control::SetForeColor(Color color) {
  if (color == fore_color_) return;
  fore_color_ = color;
  Notify(Property::ForeColor);
}

void Control::SetBackColor(Color color) {
  if (color == back_color_) return;
  back_color_ = color;
  Notify(Property::BackColor);
}

void Control::SetFont(const Font& font) {
  font_ = font;
  Notify(Property::Font);
}

bool Control::CanTakeFocus() const {
  switch (kind_) {
    case ControlKind::CommandButton:
    case ControlKind::CheckBox:
    case ControlKind::ComboBox:
    case ControlKind::TextBox:
    case ControlKind::HScrollBar:
      return true;
    case ControlKind::Label:
      return Role() == AccessibleRole::Button || Role() == AccessibleRole::Link;
    default:
      return false;
  }
}

AccessibleRole Control::Role() const {
  if (role_) return *role_;
  switch (kind_) {
    case ControlKind::Form: return AccessibleRole::Window;
    case ControlKind::CommandButton: return AccessibleRole::Button;
    case ControlKind::CheckBox: return AccessibleRole::CheckBox;
    case ControlKind::ComboBox: return AccessibleRole::ComboBox;
    case ControlKind::TextBox: return AccessibleRole::Text;
    case ControlKind::Label: return AccessibleRole::Label;
    case ControlKind::Frame: return AccessibleRole::Group;
    case ControlKind::HScrollBar: return AccessibleRole::ScrollBar;
    case ControlKind::PictureBox: return AccessibleRole::Picture;
  }
  return AccessibleRole::None;
}

std::string Control::AccessibleName() const {
  if (accessible_.labelled_by) return SpokenCaption(accessible_.labelled_by->Caption());
  std::string caption = SpokenCaption(caption_);
  if (accessible_.name.empty()) return caption;
  if (!accessible_.then_caption || caption.empty()) return accessible_.name;
  return accessible_.name + ": " + caption;
}

std::string SpokenCaption(const std::string& caption) {
  std::string spoken;
  for (size_t i = 0; i < caption.size(); ++i) {
    // "&&" shows one ampersand; a single one marks the mnemonic's letter.
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') spoken += caption[++i];
      continue;
    }
    spoken += caption[i];
  }
  size_t first = spoken.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  size_t last = spoken.find_last_not_of(" :");
  return spoken.substr(first, last - first + 1);
}

bool CheckBox::SetValue(int value) {
  if (value < 0 || value > 2) return false;
  if (value == value_) return true;
  value_ = value;
  Notify(Property::Value);
  RaiseClick();
  return true;
}

void ComboBox::AddItem(const std::string& text) {
  rows_.push_back({text, 0});
  Notify(Property::List);
}

void ComboBox::Clear() {
  rows_.clear();
  list_index_ = -1;
  text_.clear();
  Notify(Property::List);
  Notify(Property::ListIndex);
}

const ComboBox::Row& ComboBox::At(int index) const {
  if (index < 0) throw std::out_of_range(Name() + ": no row " + std::to_string(index));
  return rows_.at(static_cast<size_t>(index));
}

std::optional<std::string> ComboBox::SelectedText() const {
  if (list_index_ < 0) return std::nullopt;
  return rows_[static_cast<size_t>(list_index_)].text;
}

std::optional<std::int32_t> ComboBox::SelectedData() const {
  if (list_index_ < 0) return std::nullopt;
  return rows_[static_cast<size_t>(list_index_)].data;
}

const std::string& ComboBox::List(int index) const { return At(index).text; }

std::int32_t ComboBox::ItemData(int index) const { return At(index).data; }

void ComboBox::SetItemData(int index, std::int32_t data) {
  At(index);
  rows_[static_cast<size_t>(index)].data = data;
}

bool ComboBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) return false;
  bool moved = index != list_index_;
  list_index_ = index;
  if (index >= 0) text_ = rows_[static_cast<size_t>(index)].text;
  if (moved) {
    Notify(Property::ListIndex);
    Notify(Property::Text);
  }
  RaiseClick();
  return true;
}

void ComboBox::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Notify(Property::Text);
  if (Change) Change();
}

void ComboBox::UserType(const std::string& text) { SetText(text); }

void TextBox::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  sel_start_ = std::min<int>(sel_start_, static_cast<int>(text_.size()));
  sel_length_ = 0;
  Notify(Property::Text);
  if (Change) Change();
}

void TextBox::SetSelection(int start, int length) {
  int size = static_cast<int>(text_.size());
  sel_start_ = std::clamp(start, 0, size);
  sel_length_ = std::clamp(length, 0, size - sel_start_);
  Notify(Property::Selection);
}

bool TextBox::UserKeyDown(VirtualKey key, int shift) {
  if (KeyDown) KeyDown(key, shift);
  return key != VirtualKey::NoKey;
}

bool TextBox::UserKeyPress(int char_code) {
  if (KeyPress) KeyPress(char_code);
  return char_code != 0;
}

const std::string& TextBox::UserEdit(const std::string& proposed) {
  std::string kept = proposed;
  size_t limit = static_cast<size_t>(max_length_);
  if (max_length_ > 0 && kept.size() > limit && kept.size() > text_.size())
    kept.resize(std::max(limit, text_.size()));
  SetText(kept);
  return text_;
}

void HScrollBar::SetMin(int min) {
  min_ = min;
  Notify(Property::Range);
  Clamp();
}

void HScrollBar::SetMax(int max) {
  max_ = max;
  Notify(Property::Range);
  Clamp();
}

void HScrollBar::Clamp() {
  int low = std::min(min_, max_), high = std::max(min_, max_);
  int clamped = std::clamp(value_, low, high);
  if (clamped != value_) SetValue(clamped);
}

bool HScrollBar::SetValue(int value) {
  int low = std::min(min_, max_), high = std::max(min_, max_);
  if (value < low || value > high) return false;
  if (value == value_) return true;
  value_ = value;
  Notify(Property::Value);
  if (Change) Change();
  return true;
}

void HScrollBar::SetChanges(int small_change, int large_change) {
  small_change_ = small_change;
  large_change_ = large_change;
}

void PictureBox::SetPicture(const Picture& picture) {
  if (picture == picture_) return;
  picture_ = picture;
  Notify(Property::Picture);
}

Control* Form::Find(const std::string& name) const {
  for (const auto& c : controls_)
    if (c->Name() == name) return c.get();
  return nullptr;
}

void Form::SetState(WindowState state) {
  if (state == state_) return;
  state_ = state;
  Notify(Property::WindowState);
}

void Form::SetFocus(Control* control) {
  if (control == active_) return;
  Control* old = active_;
  active_ = control;
  Notify(Property::Focus);
  if (old && old->LostFocus) old->LostFocus();
  // A LostFocus handler may itself have moved the focus on.
  if (active_ == control && control && control->GotFocus) control->GotFocus();
}

Control* Form::NextInTabOrder(bool backwards) const {
  std::vector<Control*> order;
  for (const auto& c : controls_)
    if (c->CanTakeFocus() && c->TabIndex() >= 0 && c->UsableOnScreen()) order.push_back(c.get());
  if (order.empty()) return nullptr;
  std::sort(order.begin(), order.end(),
            [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
  auto it = std::find(order.begin(), order.end(), active_);
  if (it == order.end()) return backwards ? order.back() : order.front();
  auto pos = static_cast<size_t>(it - order.begin());
  size_t n = order.size();
  return order[backwards ? (pos + n - 1) % n : (pos + 1) % n];
}

}  // namespace pulsator
