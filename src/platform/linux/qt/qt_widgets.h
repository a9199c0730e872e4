// One Qt widget per kind of control. Each shows its control's properties and
// hands the user's input to the control as the matching model event; the
// model's own change notifications come back through Update().
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/controls.h"

namespace pulsator::qt {

// What a widget needs from the window it lives in.
class WidgetHost {
 public:
  virtual ~WidgetHost() = default;
  // Runs a model event raised by the user, then lines the window up with
  // what the handlers changed (the focus above all).
  virtual void Dispatch(const std::function<void()>& event) = 0;
  // The key of a key event; VirtualKey::NoKey when the table has none.
  virtual VirtualKey KeyOf(unsigned native_keycode, unsigned native_keysym) = 0;
};

class ControlWidget {
 public:
  virtual ~ControlWidget() = default;
  virtual QWidget* Widget() = 0;
  virtual Control& Model() = 0;
  // An assistive technology's "press" on a control the toolkit paints.
  virtual void Press() {}
  // Shows the model's new value of `property` (the kind-specific ones; the
  // window applies geometry, visibility, state, font and colours itself).
  virtual void Update(Property property) = 0;
};

// Windowless in the original toolkit: painted, and focused only when it acts
// as a button or a link (Space or Enter then clicks it).
class LabelWidget : public QWidget, public ControlWidget {
 public:
  LabelWidget(Label& label, WidgetHost& host, QWidget* parent);
  QWidget* Widget() override { return this; }
  Control& Model() override { return label_; }
  void Press() override;
  void Update(Property) override { update(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Label& label_;
  WidgetHost& host_;
  bool pressed_ = false;
};

class FrameWidget : public QWidget, public ControlWidget {
 public:
  FrameWidget(Frame& frame, QWidget* parent);
  QWidget* Widget() override { return this; }
  Control& Model() override { return frame_; }
  void Update(Property) override { update(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Frame& frame_;
};

class PictureWidget : public QWidget, public ControlWidget {
 public:
  PictureWidget(PictureBox& picture, WidgetHost& host, QWidget* parent);
  QWidget* Widget() override { return this; }
  Control& Model() override { return picture_; }
  void Update(Property property) override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  PictureBox& picture_;
  WidgetHost& host_;
  QImage image_;
};

class ButtonWidget : public QPushButton, public ControlWidget {
 public:
  ButtonWidget(CommandButton& button, WidgetHost& host, QWidget* parent);
  QWidget* Widget() override { return this; }
  Control& Model() override { return button_; }
  void Update(Property property) override;

 private:
  CommandButton& button_;
};

class CheckWidget : public QCheckBox, public ControlWidget {
 public:
  CheckWidget(CheckBox& check, WidgetHost& host, QWidget* parent);
  QWidget* Widget() override { return this; }
  Control& Model() override { return check_; }
  void Update(Property property) override;

 protected:
  // A click asks the model; the box shows whatever the model then holds.
  void nextCheckState() override;

 private:
  CheckBox& check_;
  WidgetHost& host_;
};

class TextWidget : public QLineEdit, public ControlWidget {
 public:
  TextWidget(TextBox& text, WidgetHost& host, QWidget* parent);
  QWidget* Widget() override { return this; }
  Control& Model() override { return text_; }
  void Update(Property property) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowModelText();
  TextBox& text_;
  WidgetHost& host_;
};

class ComboWidget : public QComboBox, public ControlWidget {
 public:
  ComboWidget(ComboBox& combo, WidgetHost& host, QWidget* parent);
  QWidget* Widget() override { return this; }
  Control& Model() override { return combo_; }
  void Update(Property property) override;

 private:
  void ShowList();
  void ShowText();
  ComboBox& combo_;
  WidgetHost& host_;
  bool updating_ = false;
};

class ScrollWidget : public QScrollBar, public ControlWidget {
 public:
  ScrollWidget(HScrollBar& scroll, WidgetHost& host, QWidget* parent);
  QWidget* Widget() override { return this; }
  Control& Model() override { return scroll_; }
  void Update(Property property) override;

 private:
  void ShowRange();
  void ShowValue();
  HScrollBar& scroll_;
  WidgetHost& host_;
  bool updating_ = false;
};

}  // namespace pulsator::qt
