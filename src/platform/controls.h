// The control model: plain objects for the window's controls, their properties
// and their events. A real window renders these objects and feeds the user's
// input back into them; the logic only ever talks to the model.
//
// Rules that every control keeps:
// - a value set by the program raises the same event as a user's change;
// - setting a check box or slider to the value it already has raises nothing;
// - a value the control refuses changes nothing and the setter returns false.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/mouse_button.h"
#include "platform/virtual_key.h"

namespace pulsator {

// 0x00BBGGRR; a value with the top bit set names a system colour.
using Color = std::uint32_t;
constexpr Color kButtonFace = 0x8000000F;

struct Font {
  std::string name = "MS Sans Serif";
  double size = 8.25;  // points
  bool bold = false;
  bool italic = false;
};

// A bitmap; a picture's identity is the shared object, never its pixels.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
  // For an image drawn in code: the same image drawn afresh at another size,
  // so a window scaled for a high-DPI screen shows it sharp. Empty for a
  // plain bitmap, which can only be stretched.
  std::function<std::shared_ptr<const Image>(int width, int height)> redraw;
};
using Picture = std::shared_ptr<const Image>;

enum class ControlKind {
  Form, CommandButton, CheckBox, ComboBox, TextBox, Label, Frame,
  HScrollBar, PictureBox
};

enum class Property {
  Caption, Visible, Enabled, ForeColor, BackColor, Font, Geometry, Value,
  Range, List, ListIndex, Text, Selection, Picture, WindowState,
  Focus  // on the form: its active control changed
};

class Control;

// What a control is to assistive technologies (screen readers, switch
// access); each back end maps it to its own accessibility API.
enum class AccessibleRole {
  None, Window, Button, CheckBox, ComboBox, Text, Label, Group, ScrollBar, Picture, Link
};

// How a control is named to assistive technologies. By default a control is
// named by its own caption. `labelled_by`: named by another control's caption
// (a text box by the label before it). `name`: a name of its own; with
// `then_caption` the caption follows it ("Change the left hot key: F8"), so
// the name follows the caption as it changes.
struct AccessibleText {
  std::string name;
  bool then_caption = false;
  const Control* labelled_by = nullptr;
  std::string description;  // what it does, when the name alone does not say
};

// A caption as words to be read: no mnemonic ampersands, no trailing colon
// or blanks, no leading blanks.
std::string SpokenCaption(const std::string& caption);

// Implemented by a real window: told about every property change at once.
class ControlView {
 public:
  virtual ~ControlView() = default;
  virtual void OnPropertyChanged(Control& control, Property property) = 0;
};

class Control {
 public:
  Control(std::string name, ControlKind kind) : name_(std::move(name)), kind_(kind) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  ControlKind Kind() const { return kind_; }
  Control* Container() const { return container_; }
  void SetContainer(Control* container) { container_ = container; }

  // Position and size in twips, relative to the container.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Move(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Visible and enabled including every container up to the window.
  bool ShownOnScreen() const;
  bool UsableOnScreen() const;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  Color ForeColor() const { return fore_color_; }
  void SetForeColor(Color color);
  Color BackColor() const { return back_color_; }
  void SetBackColor(Color color);
  bool TransparentBackground() const { return transparent_; }
  void SetTransparentBackground(bool transparent) { transparent_ = transparent; }
  const Font& GetFont() const { return font_; }
  void SetFont(const Font& font);

  int TabIndex() const { return tab_index_; }
  void SetTabIndex(int index) { tab_index_ = index; }
  // Text boxes, buttons, check boxes, combo boxes and sliders take the focus;
  // so does a label that acts as a button or a link, so that what it does can
  // be reached without a mouse.
  bool CanTakeFocus() const;

  // Role: given by the kind unless set (a clickable label as a button or link).
  AccessibleRole Role() const;
  void SetRole(AccessibleRole role) { role_ = role; }
  const AccessibleText& Accessible() const { return accessible_; }
  void SetAccessible(AccessibleText text) { accessible_ = std::move(text); }
  // The name and description as assistive technologies read them now.
  std::string AccessibleName() const;
  const std::string& AccessibleDescription() const { return accessible_.description; }

  void SetView(ControlView* view) { view_ = view; }

  std::function<void()> Click;
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;

  void RaiseClick() { if (Click) Click(); }

 protected:
  void Notify(Property property) { if (view_) view_->OnPropertyChanged(*this, property); }

 private:
  std::string name_;
  ControlKind kind_;
  Control* container_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  bool transparent_ = false;
  std::string caption_;
  Color fore_color_ = 0x80000012;  // system button text
  Color back_color_ = kButtonFace;
  Font font_;
  int tab_index_ = -1;
  std::optional<AccessibleRole> role_;
  AccessibleText accessible_;
  ControlView* view_ = nullptr;
};

class CommandButton : public Control {
 public:
  explicit CommandButton(std::string name) : Control(std::move(name), ControlKind::CommandButton) {}
  bool Graphical() const { return graphical_; }
  void SetGraphical(bool graphical) { graphical_ = graphical; }

 private:
  bool graphical_ = false;
};

class CheckBox : public Control {
 public:
  explicit CheckBox(std::string name) : Control(std::move(name), ControlKind::CheckBox) {}
  int Value() const { return value_; }
  // 0 unchecked, 1 checked, 2 greyed; anything else is refused.
  bool SetValue(int value);
  // A user's click: checked becomes unchecked, anything else checked.
  void UserClick() { SetValue(value_ == 1 ? 0 : 1); }

 private:
  int value_ = 0;
};

class ComboBox : public Control {
 public:
  explicit ComboBox(std::string name) : Control(std::move(name), ControlKind::ComboBox) {}
  int ListCount() const { return static_cast<int>(rows_.size()); }
  void AddItem(const std::string& text);
  void Clear();
  // A row outside the list is a programming error: std::out_of_range.
  const std::string& List(int index) const;
  std::int32_t ItemData(int index) const;
  void SetItemData(int index, std::int32_t data);

  // -1 when no row is selected.
  int ListIndex() const { return list_index_; }
  // The selected row's text and data; nothing while no row is selected.
  std::optional<std::string> SelectedText() const;
  std::optional<std::int32_t> SelectedData() const;
  // -1 (no row) to ListCount-1; raises Click, also for the row already selected.
  bool SetListIndex(int index);

  const std::string& Text() const { return text_; }
  // Typing in the text field: raises Change. The selected row is kept, so a
  // stray keystroke never loses the chosen key.
  void UserType(const std::string& text);
  void SetText(const std::string& text);
  // The drop-down list was scrolled by the user.
  void UserScroll() { if (Scroll) Scroll(); }

  std::function<void()> Change;
  std::function<void()> Scroll;

 private:
  struct Row { std::string text; std::int32_t data = 0; };
  const Row& At(int index) const;
  std::vector<Row> rows_;
  int list_index_ = -1;
  std::string text_;
};

class TextBox : public Control {
 public:
  explicit TextBox(std::string name) : Control(std::move(name), ControlKind::TextBox) {}
  const std::string& Text() const { return text_; }
  // Program-set text is not limited by MaxLength; raises Change when it differs.
  void SetText(const std::string& text);
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int length) { max_length_ = length; }
  int SelStart() const { return sel_start_; }
  int SelLength() const { return sel_length_; }
  void SetSelection(int start, int length);

  // User input, in the order a real text box delivers it. KeyDown and KeyPress
  // return false when the handler swallowed the key (set its code to 0).
  bool UserKeyDown(VirtualKey key, int shift);
  bool UserKeyPress(int char_code);
  // The edit the user made (typing, deleting, pasting). Longer text than
  // MaxLength is cut back to what fits; returns the text actually kept.
  const std::string& UserEdit(const std::string& proposed);

  // The key and the shift mask (1 Shift, 2 Ctrl, 4 Alt); a handler that
  // swallows the key sets it to VirtualKey::NoKey.
  std::function<void(VirtualKey& key, int shift)> KeyDown;
  std::function<void(int& char_code)> KeyPress;
  std::function<void()> Change;

 private:
  std::string text_;
  int max_length_ = 0;
  int sel_start_ = 0;
  int sel_length_ = 0;
};

class Label : public Control {
 public:
  explicit Label(std::string name) : Control(std::move(name), ControlKind::Label) {}
};

class Frame : public Control {
 public:
  explicit Frame(std::string name) : Control(std::move(name), ControlKind::Frame) {}
};

class HScrollBar : public Control {
 public:
  explicit HScrollBar(std::string name) : Control(std::move(name), ControlKind::HScrollBar) {}
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Value() const { return value_; }
  // A new range pulls the value inside it (raising Change when it moves).
  void SetMin(int min);
  void SetMax(int max);
  // A value outside Min..Max is refused; raises Change when it moves.
  bool SetValue(int value);
  int SmallChange() const { return small_change_; }
  int LargeChange() const { return large_change_; }
  void SetChanges(int small_change, int large_change);

  std::function<void()> Change;

 private:
  void Clamp();
  int min_ = 0, max_ = 32767, value_ = 0;
  int small_change_ = 1, large_change_ = 1;
};

class PictureBox : public Control {
 public:
  explicit PictureBox(std::string name) : Control(std::move(name), ControlKind::PictureBox) {}
  const Picture& GetPicture() const { return picture_; }
  void SetPicture(const Picture& picture);
  // A mouse press on the picture, at a point in twips.
  void UserMouseDown(MouseButton button, int shift, float x, float y) {
    if (MouseDown) MouseDown(button, shift, x, y);
  }
  std::function<void(MouseButton button, int shift, float x, float y)> MouseDown;

 private:
  Picture picture_;
};

enum class WindowState { Normal = 0, Minimized = 1 };

// A window: owns its controls, built from a design table, and keeps the focus.
class Form : public Control {
 public:
  explicit Form(std::string name) : Control(std::move(name), ControlKind::Form) {}
  template <typename T>
  T& Add(std::string name, Control* container) {
    auto control = std::make_unique<T>(std::move(name));
    control->SetContainer(container ? container : this);
    T& ref = *control;
    controls_.push_back(std::move(control));
    return ref;
  }
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
  Control* Find(const std::string& name) const;
  template <typename T>
  T& Get(const std::string& name) const {
    auto* found = dynamic_cast<T*>(Find(name));
    // The code and the design table disagree: a programming error.
    if (!found) throw std::logic_error("no control " + name);
    return *found;
  }

  WindowState State() const { return state_; }
  void SetState(WindowState state);
  const Picture& Icon() const { return icon_; }
  void SetIcon(const Picture& icon) { icon_ = icon; }
  // Text colours that tell a state (running, stopped ...): a renderer keeps
  // them where the desktop's colours replace the design's, if they read.
  const std::vector<Color>& SignalColors() const { return signal_colors_; }
  void SetSignalColors(std::vector<Color> colors) { signal_colors_ = std::move(colors); }

  // Keyboard focus: raises LostFocus on the old control, then GotFocus on the new.
  Control* ActiveControl() const { return active_; }
  void SetFocus(Control* control);
  // The next focusable control in tab order after the active one (for Tab).
  Control* NextInTabOrder(bool backwards = false) const;

  std::function<void()> Unload;

 private:
  std::vector<std::unique_ptr<Control>> controls_;
  WindowState state_ = WindowState::Normal;
  Picture icon_;
  std::vector<Color> signal_colors_;
  Control* active_ = nullptr;
};

}  // namespace pulsator
