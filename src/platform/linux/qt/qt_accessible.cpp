#include "platform/linux/qt/qt_accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

#include "platform/linux/qt/qt_convert.h"
#include "platform/linux/qt/qt_widgets.h"
#include "platform/render_rules.h"

namespace pulsator::qt {
namespace {

QAccessible::Role QtRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Window: return QAccessible::Window;
    case AccessibleRole::Button: return QAccessible::Button;
    case AccessibleRole::CheckBox: return QAccessible::CheckBox;
    case AccessibleRole::ComboBox: return QAccessible::ComboBox;
    case AccessibleRole::Text: return QAccessible::EditableText;
    case AccessibleRole::Label: return QAccessible::StaticText;
    case AccessibleRole::Group: return QAccessible::Grouping;
    case AccessibleRole::ScrollBar: return QAccessible::ScrollBar;
    case AccessibleRole::Picture: return QAccessible::Graphic;
    case AccessibleRole::Link: return QAccessible::Link;
    case AccessibleRole::None: break;
  }
  return QAccessible::NoRole;
}

const Form& FormOf(const Control& control) {
  const Control* top = &control;
  while (top->Container()) top = top->Container();
  return static_cast<const Form&>(*top);
}

// A painted control (or the form's own window): its role from the model, and a click for one that acts
// as a button or a link.
class PaintedControl : public QAccessibleWidget {
 public:
  PaintedControl(QWidget* widget, ControlWidget& painted)
      : QAccessibleWidget(widget, QtRole(painted.Model().Role())),
        painted_(painted),
        control_(painted.Model()) {}

  // A control covered by another is not on screen for a reader either.
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (!render::SeenOnScreen(FormOf(control_), control_)) state.invisible = true;
    return state;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (Clickable() && control_.UsableOnScreen()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& action) override {
    if (action == pressAction() && Clickable()) {
      if (control_.UsableOnScreen()) painted_.Press();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  bool Clickable() const {
    return control_.Role() == AccessibleRole::Button || control_.Role() == AccessibleRole::Link;
  }
  ControlWidget& painted_;
  Control& control_;
};

// A check box: the toolkit's own interface would toggle the box behind the
// model's back (the settings never heard of it), so a reader's toggle or
// press is a click, as the mouse's and the keyboard's are.
class CheckBoxControl : public QAccessibleWidget {
 public:
  CheckBoxControl(QAbstractButton* box, Control& control)
      : QAccessibleWidget(box, QAccessible::CheckBox), box_(box), control_(control) {}

  QString text(QAccessible::Text kind) const override {
    QString text = QAccessibleWidget::text(kind);
    if (kind == QAccessible::Name && text.isEmpty()) text = box_->text().remove(QLatin1Char('&'));
    return text;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = box_->isChecked();
    if (!render::SeenOnScreen(FormOf(control_), control_)) state.invisible = true;
    return state;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (control_.UsableOnScreen()) names.prepend(toggleAction());
    return names;
  }

  void doAction(const QString& action) override {
    if (action == toggleAction() || action == pressAction()) {
      if (control_.UsableOnScreen()) box_->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  QAbstractButton* box_;
  Control& control_;
};

QAccessibleInterface* MakeInterface(const QString& class_name, QObject* object) {
  Q_UNUSED(class_name);
  auto* widget = qobject_cast<QWidget*>(object);
  auto* painted = dynamic_cast<ControlWidget*>(object);
  if (!widget || !painted) return nullptr;
  switch (painted->Model().Kind()) {
    case ControlKind::Form:  // a plain widget to Qt, a window to the desktop
    case ControlKind::Label:
    case ControlKind::Frame:
    case ControlKind::PictureBox:
      return new PaintedControl(widget, *painted);
    case ControlKind::CheckBox:
      if (auto* box = qobject_cast<QAbstractButton*>(widget)) return new CheckBoxControl(box, painted->Model());
      return nullptr;
    default:
      return nullptr;  // Qt's own interface for its own widgets
  }
}

}  // namespace

void ShowAccessibleText(const Control& control, QWidget& widget) {
  QString name = ToQString(control.AccessibleName());
  if (widget.accessibleName() != name) widget.setAccessibleName(name);
  QString description = ToQString(control.AccessibleDescription());
  if (widget.accessibleDescription() != description) widget.setAccessibleDescription(description);
}

bool SeenByReaders(const Control& control) { return render::SeenOnScreen(FormOf(control), control); }

void AnnounceSeen(QWidget& widget, bool seen) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(&widget, seen ? QAccessible::ObjectShow : QAccessible::ObjectHide);
  QAccessible::updateAccessibility(&event);
}

void InstallAccessibleFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(&MakeInterface);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace pulsator::qt
