#include "platform/linux/qt/qt_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "platform/linux/qt/qt_accessible.h"
#include "platform/linux/qt/qt_convert.h"

namespace pulsator::qt {

// --- FormWindow ----------------------------------------------------------------

FormWindow::FormWindow(FormView& view) : QWidget(nullptr), view_(view) {
  setAutoFillBackground(true);
}

Control& FormWindow::Model() { return view_.GetForm(); }

void FormWindow::closeEvent(QCloseEvent* event) {
  bool accept = true;
  view_.OnClose(accept);
  if (accept)
    event->accept();
  else
    event->ignore();
}

void FormWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) view_.OnStateChanged(isMinimized());
  QWidget::changeEvent(event);
}

// --- FormView --------------------------------------------------------------------

FormView::FormView(Form& form, KeyMapper key_mapper)
    : form_(form), key_mapper_(std::move(key_mapper)) {
  Build();
}

FormView::~FormView() {
  QObject::disconnect(focus_connection_);
  form_.SetView(nullptr);
  for (const auto& c : form_.Controls()) c->SetView(nullptr);
}

void FormView::Build() {
  InstallAccessibleFactory();
  window_ = std::make_unique<FormWindow>(*this);
  form_.SetView(this);
  for (Property p : {Property::Geometry, Property::Caption, Property::Font, Property::BackColor,
                     Property::Picture, Property::Enabled})
    ApplyForm(p);

  std::vector<Control*> made;
  for (const auto& owned : form_.Controls()) {
    Control& control = *owned;
    control.SetView(this);
    Control* container = control.Container();
    QWidget* parent = window_.get();
    if (container && container != &form_) {
      auto it = widgets_.find(container);
      if (it != widgets_.end()) parent = it->second->Widget();
    }
    ControlWidget* widget = Make(control, parent);
    widgets_[&control] = widget;
    controls_[widget->Widget()] = &control;
    for (Property p : {Property::Geometry, Property::Font, Property::ForeColor, Property::Visible,
                       Property::Enabled})
      ApplyCommon(control, widget->Widget(), p);
  }
  ShowAccessibleTexts();
  StackLabelsBelow();
  SetTabOrder();
  focus_connection_ = QObject::connect(qApp, &QApplication::focusChanged, window_.get(),
                                       [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
  if (form_.Visible()) ApplyForm(Property::Visible);
}

ControlWidget* FormView::Make(Control& control, QWidget* parent) {
  switch (control.Kind()) {
    case ControlKind::Label: return new LabelWidget(static_cast<Label&>(control), *this, parent);
    case ControlKind::Frame: return new FrameWidget(static_cast<Frame&>(control), parent);
    case ControlKind::PictureBox:
      return new PictureWidget(static_cast<PictureBox&>(control), *this, parent);
    case ControlKind::CommandButton:
      return new ButtonWidget(static_cast<CommandButton&>(control), *this, parent);
    case ControlKind::CheckBox: return new CheckWidget(static_cast<CheckBox&>(control), *this, parent);
    case ControlKind::TextBox: return new TextWidget(static_cast<TextBox&>(control), *this, parent);
    case ControlKind::ComboBox: return new ComboWidget(static_cast<ComboBox&>(control), *this, parent);
    case ControlKind::HScrollBar:
      return new ScrollWidget(static_cast<HScrollBar&>(control), *this, parent);
    case ControlKind::Form: break;
  }
  return new FrameWidget(static_cast<Frame&>(control), parent);
}

void FormView::StackLabelsBelow() {
  // Labels are windowless: they paint on their container, below every
  // windowed control in it. Frames come next, then the other controls, each
  // group in the order the controls were made.
  std::vector<QWidget*> frames, labels;
  for (const auto& c : form_.Controls()) {
    auto it = widgets_.find(c.get());
    if (it == widgets_.end()) continue;
    if (c->Kind() == ControlKind::Frame) frames.push_back(it->second->Widget());
    if (c->Kind() == ControlKind::Label) labels.push_back(it->second->Widget());
  }
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) (*it)->lower();
  for (auto it = labels.rbegin(); it != labels.rend(); ++it) (*it)->lower();
}

void FormView::SetTabOrder() {
  std::vector<Control*> order;
  for (const auto& c : form_.Controls())
    if (c->CanTakeFocus() && c->TabIndex() >= 0 && widgets_.count(c.get())) order.push_back(c.get());
  std::stable_sort(order.begin(), order.end(),
                   [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
  for (size_t i = 1; i < order.size(); ++i)
    QWidget::setTabOrder(widgets_[order[i - 1]]->Widget(), widgets_[order[i]]->Widget());
}

void FormView::ApplyColors(Control& control, QWidget* widget) {
  QPalette palette = widget->palette();
  switch (control.Kind()) {
    case ControlKind::CheckBox: {
      QColor back = BackgroundColor(control.BackColor());
      palette.setColor(QPalette::Window, back);
      palette.setColor(QPalette::WindowText, TextColor(control.ForeColor(), back));
      break;
    }
    case ControlKind::CommandButton: {
      // Only a graphical button shows its own face colour.
      QColor back = BackgroundColor(control.BackColor(), QPalette::Button);
      if (static_cast<CommandButton&>(control).Graphical()) palette.setColor(QPalette::Button, back);
      palette.setColor(QPalette::ButtonText, TextColor(control.ForeColor(), back, QPalette::ButtonText));
      break;
    }
    case ControlKind::TextBox:
    case ControlKind::ComboBox: {
      QColor back = BackgroundColor(control.BackColor(), QPalette::Base);
      palette.setColor(QPalette::Base, back);
      palette.setColor(QPalette::Text, TextColor(control.ForeColor(), back, QPalette::Text));
      break;
    }
    default:
      break;
  }
  widget->setPalette(palette);
  widget->update();
}

void FormView::ApplyCommon(Control& control, QWidget* widget, Property property) {
  switch (property) {
    case Property::Geometry:
      widget->setGeometry(Pixels(control.Left()), Pixels(control.Top()), Pixels(control.Width()),
                          Pixels(control.Height()));
      break;
    case Property::Visible:
      if (!control.Visible()) ParkFocusIfInside(widget);
      widget->setVisible(control.Visible());
      break;
    case Property::Enabled:
      if (!control.Enabled()) ParkFocusIfInside(widget);
      widget->setEnabled(control.Enabled());
      break;
    case Property::Font:
      widget->setFont(ToQFont(control.GetFont()));
      break;
    case Property::ForeColor:
    case Property::BackColor:
      ApplyColors(control, widget);
      break;
    default:
      break;
  }
}

void FormView::ApplyForm(Property property) {
  QWidget& w = *window_;
  switch (property) {
    case Property::Caption:
      w.setWindowTitle(ToQString(form_.Caption()));
      break;
    case Property::Geometry:
      w.setFixedSize(Pixels(form_.Width()), Pixels(form_.Height()));
      break;
    case Property::Font:
      w.setFont(ToQFont(form_.GetFont()));
      break;
    case Property::BackColor: {
      QPalette palette = w.palette();
      palette.setColor(QPalette::Window, BackgroundColor(form_.BackColor()));
      w.setPalette(palette);
      break;
    }
    case Property::Picture:
      if (form_.Icon()) w.setWindowIcon(QIcon(QPixmap::fromImage(ToQImage(*form_.Icon()))));
      break;
    case Property::Enabled:
      w.setEnabled(form_.Enabled());
      break;
    case Property::Focus:
      SyncFocus();
      break;
    case Property::Visible:
      if (!form_.Visible()) {
        w.hide();
        break;
      }
      if (!placed_) {  // first shown centred on the screen
        placed_ = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
          QRect area = screen->availableGeometry();
          w.move(area.center() - QPoint(w.width() / 2, w.height() / 2));
        }
      }
      if (form_.State() == WindowState::Minimized)
        w.showMinimized();
      else
        w.show();
      break;
    case Property::WindowState:
      if (form_.State() == WindowState::Minimized) {
        if (!w.isMinimized()) {
          if (w.isVisible())
            w.showMinimized();
          else
            w.setWindowState(w.windowState() | Qt::WindowMinimized);
        }
      } else if (w.isMinimized()) {
        if (w.isVisible())
          w.showNormal();
        else
          w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
      }
      break;
    default:
      break;
  }
}

void FormView::OnPropertyChanged(Control& control, Property property) {
  if (&control == &form_) {
    ApplyForm(property);
    return;
  }
  auto it = widgets_.find(&control);
  if (it == widgets_.end()) return;
  ApplyCommon(control, it->second->Widget(), property);
  it->second->Update(property);
  // A name may come from another control's caption (a slider's from its label).
  if (property == Property::Caption) ShowAccessibleTexts();
}

void FormView::ShowAccessibleTexts() {
  for (const auto& [control, widget] : widgets_) ShowAccessibleText(*control, *widget->Widget());
}

void FormView::Dispatch(const std::function<void()>& event) {
  ++dispatch_depth_;
  event();
  --dispatch_depth_;
  if (dispatch_depth_ == 0) SyncFocus();
}

VirtualKey FormView::KeyOf(unsigned keycode, unsigned keysym) {
  return key_mapper_ ? key_mapper_(keycode, keysym) : VirtualKey::NoKey;
}

void FormView::SyncFocus() {
  Control* active = form_.ActiveControl();
  if (!active) return;
  auto it = widgets_.find(active);
  if (it == widgets_.end()) return;
  QWidget* widget = it->second->Widget();
  if (!widget->isVisible() || !widget->isEnabled() || QApplication::focusWidget() == widget) return;
  syncing_focus_ = true;
  widget->setFocus(Qt::OtherFocusReason);
  syncing_focus_ = false;
}

void FormView::OnFocusChanged(QWidget* now) {
  if (syncing_focus_ || !now) return;
  auto it = controls_.find(now);
  if (it == controls_.end()) {
    // The editable field inside a combo box stands for the combo box.
    if (now->parentWidget()) it = controls_.find(now->parentWidget());
    if (it == controls_.end()) return;
  }
  Control* control = it->second;
  if (control == form_.ActiveControl()) return;
  Dispatch([&] { form_.SetFocus(control); });
}

void FormView::ParkFocusIfInside(QWidget* widget) {
  QWidget* focused = QApplication::focusWidget();
  if (!focused || (focused != widget && !widget->isAncestorOf(focused))) return;
  syncing_focus_ = true;
  window_->setFocus(Qt::OtherFocusReason);
  syncing_focus_ = false;
}

void FormView::ShowNormal() {
  QWidget& w = *window_;
  if (!w.isVisible()) w.show();
  if (w.isMinimized()) w.showNormal();
}

void FormView::Restore() {
  ShowNormal();
  QWidget& w = *window_;
  w.raise();
  w.activateWindow();
}

void FormView::OnClose(bool& accept) {
  if (!form_.Unload) return;
  accept = false;
  Dispatch([this] { form_.Unload(); });
}

void FormView::OnStateChanged(bool minimized) {
  form_.SetState(minimized ? WindowState::Minimized : WindowState::Normal);
}

}  // namespace pulsator::qt
