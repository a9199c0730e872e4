// The Qt window behind the renderer contract (tests/support/renderer_contract),
// on Qt's offscreen platform: read back through the widgets, their
// accessible interfaces and a grab of the window.
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "platform/linux/qt/qt_convert.h"
#include "platform/linux/qt/qt_look.h"
#include "platform/linux/qt/qt_window.h"
#include "renderer_under_test.h"

namespace pulsator::contract {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "qt_renderer_contract_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

Color ToColor(const QColor& c) {
  return static_cast<Color>(c.red()) | static_cast<Color>(c.green()) << 8 |
         static_cast<Color>(c.blue()) << 16;
}

AccessibleRole ModelRole(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Window: return AccessibleRole::Window;
    case QAccessible::Button: return AccessibleRole::Button;
    case QAccessible::CheckBox: return AccessibleRole::CheckBox;
    case QAccessible::ComboBox: return AccessibleRole::ComboBox;
    case QAccessible::EditableText: return AccessibleRole::Text;
    case QAccessible::StaticText: return AccessibleRole::Label;
    case QAccessible::Grouping: return AccessibleRole::Group;
    case QAccessible::ScrollBar: return AccessibleRole::ScrollBar;
    case QAccessible::Graphic: return AccessibleRole::Picture;
    case QAccessible::Link: return AccessibleRole::Link;
    default: return AccessibleRole::None;
  }
}

class QtRendererUnderTest : public RendererUnderTest {
 public:
  QtRendererUnderTest() { App(); }
  ~QtRendererUnderTest() override {
    view_.reset();
    qt::ApplyLook(App(), qt::Contrast::Design);
    qt::UseSystemColors(false);
  }
  // Qt scales a window for the screen itself; the layout is at 96 dpi.
  std::vector<int> Dpis() const override { return {96}; }
  void Show(Form& form, int, bool high_contrast) override {
    view_.reset();
    qt::ApplyLook(App(), high_contrast ? qt::Contrast::High : qt::Contrast::Design);
    if (!high_contrast) qt::UseSystemColors(false);
    view_ = std::make_unique<qt::FormView>(form, nullptr);
  }
  void Settle() override {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    image_ = QImage();
  }
  Color Desktop(Color system) override { return ToColor(qt::ToQColor(system)); }
  std::string Caption(const Control& control) override {
    if (auto* button = qobject_cast<QAbstractButton*>(Of(control))) return qt::ToStdString(button->text());
    return {};
  }
  std::string Text(const Control& control) override {
    if (auto* edit = qobject_cast<QLineEdit*>(Of(control))) return qt::ToStdString(edit->text());
    if (auto* combo = qobject_cast<QComboBox*>(Of(control))) return qt::ToStdString(combo->currentText());
    return {};
  }
  bool Enabled(const Control& control) override { return Of(control)->isEnabled(); }
  bool Visible(const Control& control) override { return !Of(control)->isHidden(); }
  int Value(const Control& control) override {
    if (auto* check = qobject_cast<QCheckBox*>(Of(control))) {
      switch (check->checkState()) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 0;
      }
    }
    if (auto* slider = qobject_cast<QAbstractSlider*>(Of(control))) return slider->value();
    return -1;
  }
  std::vector<std::string> Rows(const ComboBox& combo) override {
    std::vector<std::string> rows;
    if (auto* box = qobject_cast<QComboBox*>(Of(combo)))
      for (int i = 0; i < box->count(); ++i) rows.push_back(qt::ToStdString(box->itemText(i)));
    return rows;
  }
  render::PixelRect Place(const Control& control) override {
    QRect r = Of(control)->geometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
  Color PixelAt(int x, int y) override {
    if (image_.isNull()) image_ = view_->Window()->grab().toImage();
    return ToColor(QColor(image_.pixel(x, y)));
  }
  std::optional<Accessible> AccessibleOf(const Control& control) override {
    QAccessibleInterface* object = QAccessible::queryAccessibleInterface(Of(control));
    if (!object) return std::nullopt;
    return Accessible{ModelRole(object->role()), qt::ToStdString(object->text(QAccessible::Name)),
                      !object->state().invisible};
  }

 private:
  QWidget* Of(const Control& control) {
    QWidget* widget = view_->WidgetOf(control);
    if (!widget) std::abort();  // the contract asks only for shown controls
    return widget;
  }
  std::unique_ptr<qt::FormView> view_;
  QImage image_;
};

}  // namespace

std::unique_ptr<RendererUnderTest> MakeRendererUnderTest() {
  return std::make_unique<QtRendererUnderTest>();
}

}  // namespace pulsator::contract
