#include "platform/linux/qt/qt_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "platform/render_rules.h"
#include "platform/linux/qt/qt_accessible.h"
#include "platform/linux/qt/qt_convert.h"

namespace pulsator::qt {

// --- QtFormWindow ----------------------------------------------------------------

QtFormWindow::QtFormWindow(FormView& view) : QWidget(nullptr), view_(view) {
  setAutoFillBackground(true);
}

Control& QtFormWindow::Model() { return view_.GetForm(); }

void QtFormWindow::closeEvent(QCloseEvent* event) {
  bool accept = true;
  view_.OnClose(accept);
  if (accept)
    event->accept();
  else
    event->ignore();
}

void QtFormWindow::changeEvent(QEvent* event) {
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

QWidget* FormView::WidgetOf(const Control& control) const {
  auto it = widgets_.find(const_cast<Control*>(&control));
  return it == widgets_.end() ? nullptr : it->second->Widget();
}

void FormView::Build() {
  InstallAccessibleFactory();
  SetSignalColors(form_.SignalColors());
  window_ = std::make_unique<QtFormWindow>(*this);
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
  AnnounceCoverChanges();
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
  // Each container's children from the top down, by the renderers' rule:
  // each lowered in turn ends beneath the ones before it.
  std::vector<const Control*> containers{&form_};
  for (const auto& c : form_.Controls()) containers.push_back(c.get());
  for (const Control* container : containers)
    for (Control* c : render::StackedTopToBottom(form_, *container)) {
      auto it = widgets_.find(c);
      if (it != widgets_.end()) it->second->Widget()->lower();
    }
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
  render::ScreenColors colors = ColorsOf(control);
  switch (control.Kind()) {
    case ControlKind::CheckBox:
      palette.setColor(QPalette::Window, ToQColor(colors.back));
      palette.setColor(QPalette::WindowText, ToQColor(colors.text));
      break;
    case ControlKind::CommandButton:
      // Only a graphical button shows its own face colour.
      if (static_cast<CommandButton&>(control).Graphical()) palette.setColor(QPalette::Button, ToQColor(colors.back));
      palette.setColor(QPalette::ButtonText, ToQColor(colors.text));
      break;
    case ControlKind::TextBox:
    case ControlKind::ComboBox:
      palette.setColor(QPalette::Base, ToQColor(colors.back));
      palette.setColor(QPalette::Text, ToQColor(colors.text));
      break;
    default:
      break;
  }
  widget->setPalette(palette);
  widget->update();
}

void FormView::ApplyCommon(Control& control, QWidget* widget, Property property) {
  switch (property) {
    case Property::Geometry:
    {
      render::PixelRect r = render::PlaceOnScreen(control, kDesignDpi);
      widget->setGeometry(r.left, r.top, r.Width(), r.Height());
    }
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
      w.setFixedSize(render::TwipsToPixels(form_.Width(), kDesignDpi),
                      render::TwipsToPixels(form_.Height(), kDesignDpi));
      break;
    case Property::Font:
      w.setFont(ToQFont(form_.GetFont()));
      break;
    case Property::BackColor: {
      QPalette palette = w.palette();
      palette.setColor(QPalette::Window, ToQColor(ColorsOf(form_).back));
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
  if (property == Property::Visible || property == Property::Geometry) AnnounceCoverChanges();
}

void FormView::AnnounceCoverChanges() {
  for (const auto& [control, widget] : widgets_) {
    ControlKind kind = control->Kind();
    if (kind != ControlKind::Label && kind != ControlKind::Frame && kind != ControlKind::PictureBox) continue;
    bool seen = SeenByReaders(*control);
    auto [it, first] = seen_.try_emplace(control, seen);
    if (first || it->second == seen) continue;
    it->second = seen;
    if (control->ShownOnScreen()) AnnounceSeen(*widget->Widget(), seen);
  }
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
