#include "platform/linux/qt/qt_widgets.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <optional>

#include "platform/linux/qt/qt_convert.h"

namespace pulsator::qt {
namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;

// The Windows mouse-button numbers of the model: 1 left, 2 right, 4 middle.
std::optional<MouseButton> ModelButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return std::nullopt;
  }
}

}  // namespace

// --- Label -------------------------------------------------------------------

LabelWidget::LabelWidget(Label& label, WidgetHost& host, QWidget* parent)
    : QWidget(parent), label_(label), host_(host) {
  // By keyboard only: a mouse click on a label leaves the focus where it is.
  setFocusPolicy(label.CanTakeFocus() ? Qt::TabFocus : Qt::NoFocus);
}

void LabelWidget::Press() {
  if (label_.UsableOnScreen()) host_.Dispatch([this] { label_.RaiseClick(); });
}

void LabelWidget::keyPressEvent(QKeyEvent* event) {
  bool activates = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                   event->key() == Qt::Key_Enter;
  if (!activates || !label_.CanTakeFocus() || event->modifiers() & ~Qt::KeypadModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  Press();
}

void LabelWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  render::ScreenColors colors = ColorsOf(label_, Greyed(label_));
  if (!label_.TransparentBackground()) p.fillRect(rect(), ToQColor(colors.back));
  p.setPen(ToQColor(colors.text));
  p.setFont(font());
  QRect text;
  p.drawText(rect(), kTextFlags, ToQString(label_.Caption()), &text);
  // The focus shows as the system's dotted rectangle round the text.
  if (hasFocus()) {
    QPen dots(p.pen().color(), 1, Qt::DotLine);
    p.setPen(dots);
    p.drawRect(text.adjusted(-1, 0, 0, -1) & rect().adjusted(0, 0, -1, -1));
  }
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
  bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) Press();
}

// --- Frame -------------------------------------------------------------------

FrameWidget::FrameWidget(Frame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setFocusPolicy(Qt::NoFocus);
}

void FrameWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  render::ScreenColors colors = ColorsOf(frame_, Greyed(frame_));
  QColor back = ToQColor(colors.back);
  p.fillRect(rect(), back);
  p.setFont(font());
  QFontMetrics fm(font());
  QString caption = ToQString(frame_.Caption());
  int band = fm.height() / 2;
  // The etched border of a group box: a shadow line with a light line beside it.
  QRect box = rect().adjusted(0, band, -2, -2);
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRect(box);
  p.setPen(Qt::white);
  p.drawRect(box.translated(1, 1));
  if (!caption.isEmpty()) {
    QRect text(8, 0, fm.horizontalAdvance(QString(caption).remove('&')) + 4, fm.height());
    p.fillRect(text, back);
    p.setPen(ToQColor(colors.text));
    p.drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, caption);
  }
}

// --- PictureBox ----------------------------------------------------------------

PictureWidget::PictureWidget(PictureBox& picture, WidgetHost& host, QWidget* parent)
    : QWidget(parent), picture_(picture), host_(host) {
  setFocusPolicy(Qt::NoFocus);
  Update(Property::Picture);
}

void PictureWidget::Update(Property property) {
  if (property == Property::Picture)
    image_ = picture_.GetPicture() ? ToQImage(*picture_.GetPicture()) : QImage();
  update();
}

void PictureWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ToQColor(ColorsOf(picture_).back));
  // A sunken two-pixel border; the picture sits inside it, unscaled.
  QRect r = rect();
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.drawLine(r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
  p.drawLine(r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
  p.setPen(Qt::white);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
  p.setClipRect(r.adjusted(2, 2, -2, -2));
  if (!image_.isNull()) p.drawImage(QPoint(2, 2), image_);
}

void PictureWidget::mousePressEvent(QMouseEvent* event) {
  std::optional<MouseButton> pressed = ModelButton(event->button());
  if (!pressed || !picture_.UsableOnScreen()) return;
  MouseButton button = *pressed;
  int shift = ShiftMask(event->modifiers());
  // Coordinates in twips, the picture's scale.
  float x = static_cast<float>(event->position().x() * kTwipsPerPixel);
  float y = static_cast<float>(event->position().y() * kTwipsPerPixel);
  host_.Dispatch([=, this] { picture_.UserMouseDown(button, shift, x, y); });
}

// --- CommandButton ---------------------------------------------------------------

ButtonWidget::ButtonWidget(CommandButton& button, WidgetHost& host, QWidget* parent)
    : QPushButton(parent), button_(button) {
  setAutoDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QPushButton::clicked, [this, &host] { host.Dispatch([this] { button_.RaiseClick(); }); });
  Update(Property::Caption);
}

void ButtonWidget::Update(Property property) {
  if (property == Property::Caption) setText(ToQString(button_.Caption()));
}

// --- CheckBox ------------------------------------------------------------------------

CheckWidget::CheckWidget(CheckBox& check, WidgetHost& host, QWidget* parent)
    : QCheckBox(parent), check_(check), host_(host) {
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  Update(Property::Caption);
  Update(Property::Value);
}

void CheckWidget::Update(Property property) {
  if (property == Property::Caption) setText(ToQString(check_.Caption()));
  if (property == Property::Value) {
    Qt::CheckState state = check_.Value() == 1   ? Qt::Checked
                           : check_.Value() == 2 ? Qt::PartiallyChecked
                                                 : Qt::Unchecked;
    if (checkState() != state) {
      QSignalBlocker block(this);
      setCheckState(state);
    }
  }
}

void CheckWidget::nextCheckState() {
  host_.Dispatch([this] { check_.UserClick(); });
  Update(Property::Value);
}

// --- TextBox ---------------------------------------------------------------------------

TextWidget::TextWidget(TextBox& text, WidgetHost& host, QWidget* parent)
    : QLineEdit(parent), text_(text), host_(host) {
  setFocusPolicy(Qt::StrongFocus);
  // Typing goes through the model, which limits it to MaxLength; text set by
  // the program is never cut, so QLineEdit's own limit stays off.
  connect(this, &QLineEdit::textEdited, [this](const QString& proposed) {
    std::string wanted = ToStdString(proposed);
    std::string kept;
    host_.Dispatch([&] { kept = text_.UserEdit(wanted); });
    if (kept != wanted) ShowModelText();
  });
  ShowModelText();
}

void TextWidget::ShowModelText() {
  QString wanted = ToQString(text_.Text());
  if (text() != wanted) {
    QSignalBlocker block(this);
    setText(wanted);
  }
}

void TextWidget::Update(Property property) {
  if (property == Property::Text) ShowModelText();
  if (property == Property::Selection) {
    QSignalBlocker block(this);
    if (text_.SelLength() > 0)
      setSelection(text_.SelStart(), text_.SelLength());
    else
      setCursorPosition(text_.SelStart());
  }
}

void TextWidget::keyPressEvent(QKeyEvent* event) {
  VirtualKey key = host_.KeyOf(event->nativeScanCode(), event->nativeVirtualKey());
  int shift = ShiftMask(event->modifiers());
  if (key != VirtualKey::NoKey) {
    bool go_on = true;
    host_.Dispatch([&] { go_on = text_.UserKeyDown(key, shift); });
    if (!go_on) {
      event->accept();
      return;
    }
  }
  QString typed = event->text();
  if (!typed.isEmpty() && !(event->modifiers() & Qt::AltModifier)) {
    int char_code = typed.at(0).unicode();
    bool go_on = true;
    host_.Dispatch([&] { go_on = text_.UserKeyPress(char_code); });
    if (!go_on) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

// --- ComboBox ------------------------------------------------------------------------------

ComboWidget::ComboWidget(ComboBox& combo, WidgetHost& host, QWidget* parent)
    : QComboBox(parent), combo_(combo), host_(host) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  setMaxVisibleItems(8);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QComboBox::activated, [this](int index) {
    if (updating_) return;
    host_.Dispatch([&] { combo_.SetListIndex(index); });
    ShowText();
  });
  connect(lineEdit(), &QLineEdit::textEdited, [this](const QString& typed) {
    if (updating_) return;
    host_.Dispatch([&] { combo_.UserType(ToStdString(typed)); });
  });
  // Only the user's own scrolling of the list (arrows, dragging, the wheel).
  connect(view()->verticalScrollBar(), &QAbstractSlider::actionTriggered, [this](int) {
    host_.Dispatch([this] { combo_.UserScroll(); });
  });
  ShowList();
  ShowText();
}

void ComboWidget::Update(Property property) {
  if (property == Property::List) ShowList();
  if (property == Property::ListIndex || property == Property::Text) ShowText();
}

void ComboWidget::ShowList() {
  updating_ = true;
  QSignalBlocker block(this);
  render::ListSync sync = render::SyncRows(static_cast<size_t>(count()), static_cast<size_t>(combo_.ListCount()));
  if (sync.clear) clear();
  for (size_t i = sync.first; i < sync.end; ++i) addItem(ToQString(combo_.List(static_cast<int>(i))));
  ShowText();
  updating_ = false;
}

void ComboWidget::ShowText() {
  bool was = updating_;
  updating_ = true;
  QSignalBlocker block(this);
  if (currentIndex() != combo_.ListIndex()) setCurrentIndex(combo_.ListIndex());
  QString text = ToQString(combo_.Text());
  if (lineEdit()->text() != text) lineEdit()->setText(text);
  updating_ = was;
}

// --- HScrollBar ------------------------------------------------------------------------------

ScrollWidget::ScrollWidget(HScrollBar& scroll, WidgetHost& host, QWidget* parent)
    : QScrollBar(Qt::Horizontal, parent), scroll_(scroll), host_(host) {
  setFocusPolicy(Qt::StrongFocus);
  // Change comes when a drag ends, as in the original control, not while it runs.
  setTracking(false);
  connect(this, &QAbstractSlider::valueChanged, [this](int value) {
    if (updating_) return;
    host_.Dispatch([&] { scroll_.SetValue(value); });
    ShowValue();
  });
  ShowRange();
}

void ScrollWidget::Update(Property property) {
  if (property == Property::Range) ShowRange();
  if (property == Property::Value) ShowValue();
}

void ScrollWidget::ShowRange() {
  updating_ = true;
  int low = std::min(scroll_.Min(), scroll_.Max()), high = std::max(scroll_.Min(), scroll_.Max());
  setRange(low, high);
  setInvertedAppearance(scroll_.Min() > scroll_.Max());
  setInvertedControls(scroll_.Min() > scroll_.Max());
  setSingleStep(std::max(1, scroll_.SmallChange()));
  setPageStep(std::max(1, scroll_.LargeChange()));
  updating_ = false;
  ShowValue();
}

void ScrollWidget::ShowValue() {
  if (value() == scroll_.Value()) return;
  updating_ = true;
  setValue(scroll_.Value());
  updating_ = false;
}

}  // namespace pulsator::qt
