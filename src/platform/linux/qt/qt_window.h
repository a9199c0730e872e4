// A window of the control model on screen: one top-level Qt widget for the
// form and one child widget per control, kept in step with the model.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "platform/controls.h"
#include "platform/linux/qt/qt_widgets.h"

namespace pulsator::qt {

class FormView;

class QtFormWindow : public QWidget, public ControlWidget {
 public:
  explicit QtFormWindow(FormView& view);
  QWidget* Widget() override { return this; }
  Control& Model() override;
  void Update(Property) override {}

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  FormView& view_;
};

class FormView : public ControlView, public WidgetHost {
 public:
  using KeyMapper = std::function<VirtualKey(unsigned keycode, unsigned keysym)>;
  FormView(Form& form, KeyMapper key_mapper);
  ~FormView() override;
  FormView(const FormView&) = delete;
  FormView& operator=(const FormView&) = delete;

  Form& GetForm() { return form_; }
  QWidget* Window() { return window_.get(); }
  // The widget that shows a control; null for timers.
  QWidget* WidgetOf(const Control& control) const;
  // Brings the window back from the task bar and to the front.
  void Restore();
  // Brings it back from the task bar, leaving the focus to the window manager.
  void ShowNormal();

  void OnPropertyChanged(Control& control, Property property) override;
  void Dispatch(const std::function<void()>& event) override;
  VirtualKey KeyOf(unsigned keycode, unsigned keysym) override;

  // Called by the window.
  void OnClose(bool& accept);
  void OnStateChanged(bool minimized);

 private:
  void Build();
  ControlWidget* Make(Control& control, QWidget* parent);
  void ApplyCommon(Control& control, QWidget* widget, Property property);
  void ApplyForm(Property property);
  void ApplyColors(Control& control, QWidget* widget);
  void SetTabOrder();
  void ShowAccessibleTexts();
  // Tells readers of painted controls that a sibling's change covered or
  // uncovered (Qt tells them itself of a widget shown or hidden).
  void AnnounceCoverChanges();
  void StackLabelsBelow();
  // Qt's focus follows the model's active control, and the other way round.
  void SyncFocus();
  void OnFocusChanged(QWidget* now);
  // Before a focused widget disappears: park the focus on the window, so that
  // Qt does not hand it on (raising focus events the model never asked for).
  void ParkFocusIfInside(QWidget* widget);

  Form& form_;
  KeyMapper key_mapper_;
  std::unique_ptr<QtFormWindow> window_;
  std::map<Control*, ControlWidget*> widgets_;
  std::map<QWidget*, Control*> controls_;
  std::map<const Control*, bool> seen_;  // painted controls, as readers last heard
  QMetaObject::Connection focus_connection_;
  int dispatch_depth_ = 0;
  bool syncing_focus_ = false;
  bool placed_ = false;
};

}  // namespace pulsator::qt
