// The kinds of control the Win32 form window shows, one class each.
// Windowed kinds share what every native window shows the same way
// (visibility, enabled state, colours, font, place); each adds its own.
#pragma once

#include <string>

#include "platform/win32/window/kind_view.h"

namespace pulsator::win32 {

// Sets a window's text unless it shows that text already.
void SetWindowTextIfChanged(HWND hwnd, const std::string& text);

class WindowedView : public KindView {
 public:
  void Show(Win32FormWindow& window, Node& node, Property property) const override;

 protected:
  // The kind's own properties (value, list, text ...); the rest is common.
  virtual void ShowOwn(Win32FormWindow&, Node&, Property) const {}
  // The window's height beyond the control's (a drop-down's list), in pixels at `dpi`.
  virtual int ExtraHeight(int) const { return 0; }
};

// Not drawn by a kind's view: the form, which the form window shows itself.
class UndrawnView final : public KindView {
 public:
  std::optional<NativeWindowSpec> Spec(const Control&) const override { return std::nullopt; }
  void Show(Win32FormWindow&, Node&, Property) const override {}
};

// Windowless: painted by its container, beneath the container's child windows.
class LabelView final : public KindView {
 public:
  std::optional<NativeWindowSpec> Spec(const Control&) const override { return std::nullopt; }
  void Show(Win32FormWindow& window, Node& node, Property property) const override;
};

class FrameView final : public WindowedView {
 public:
  std::optional<NativeWindowSpec> Spec(const Control&) const override;
};

class PictureView final : public WindowedView {
 public:
  std::optional<NativeWindowSpec> Spec(const Control&) const override;
};

class ButtonView final : public WindowedView {
 public:
  std::optional<NativeWindowSpec> Spec(const Control& control) const override;

 protected:
  void ShowOwn(Win32FormWindow& window, Node& node, Property property) const override;
};

class CheckBoxView final : public WindowedView {
 public:
  std::optional<NativeWindowSpec> Spec(const Control&) const override;

 protected:
  void ShowOwn(Win32FormWindow& window, Node& node, Property property) const override;
};

class ComboBoxView final : public WindowedView {
 public:
  std::optional<NativeWindowSpec> Spec(const Control&) const override;
  void Made(Node& node) const override;

 protected:
  void ShowOwn(Win32FormWindow& window, Node& node, Property property) const override;
  int ExtraHeight(int dpi) const override;
};

class TextBoxView final : public WindowedView {
 public:
  std::optional<NativeWindowSpec> Spec(const Control&) const override;

 protected:
  void ShowOwn(Win32FormWindow& window, Node& node, Property property) const override;
};

class ScrollBarView final : public WindowedView {
 public:
  std::optional<NativeWindowSpec> Spec(const Control&) const override;

 protected:
  void ShowOwn(Win32FormWindow& window, Node& node, Property property) const override;
};

}  // namespace pulsator::win32
