#include "platform/win32/window/kind_view.h"

#include "platform/win32/window/form_window.h"
#include "platform/win32/window/gdi.h"
#include "platform/win32/text.h"
#include "platform/win32/window/kind_views.h"

namespace pulsator::win32 {

void SetWindowTextIfChanged(HWND hwnd, const std::string& text) {
  std::wstring wide = Widen(text);
  int length = GetWindowTextLengthW(hwnd);
  std::wstring now(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(hwnd, now.data(), length + 1);
  now.resize(static_cast<size_t>(length));
  if (now != wide) SetWindowTextW(hwnd, wide.c_str());
}

const KindView& KindViewOf(ControlKind kind) {
  static const UndrawnView undrawn;
  static const LabelView label;
  static const FrameView frame;
  static const PictureView picture;
  static const ButtonView button;
  static const CheckBoxView check_box;
  static const ComboBoxView combo_box;
  static const TextBoxView text_box;
  static const ScrollBarView scroll_bar;
  switch (kind) {
    case ControlKind::Label: return label;
    case ControlKind::Frame: return frame;
    case ControlKind::PictureBox: return picture;
    case ControlKind::CommandButton: return button;
    case ControlKind::CheckBox: return check_box;
    case ControlKind::ComboBox: return combo_box;
    case ControlKind::TextBox: return text_box;
    case ControlKind::HScrollBar: return scroll_bar;
    case ControlKind::Form: break;  // the top-level window, which the form window itself shows
  }
  return undrawn;
}

void WindowedView::Show(Win32FormWindow& window, Node& node, Property property) const {
  HWND hwnd = node.hwnd;
  if (!hwnd) return;
  const Control& c = *node.control;
  node.syncing = true;
  switch (property) {
    case Property::Visible:
      if (!c.Visible()) window.MoveFocusAwayFrom(node);
      ShowWindow(hwnd, c.Visible() ? SW_SHOWNA : SW_HIDE);
      break;
    case Property::Enabled:
      if (!c.Enabled()) window.MoveFocusAwayFrom(node);
      EnableWindow(hwnd, c.Enabled());
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case Property::ForeColor:
    case Property::BackColor:
    case Property::Picture:
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      break;
    case Property::Font:
      SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c.GetFont(), window.Dpi())), TRUE);
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      break;
    case Property::Geometry: {
      node.rect = window.PlaceOf(c);
      MoveWindow(hwnd, node.rect.left, node.rect.top, node.rect.right - node.rect.left,
                 node.rect.bottom - node.rect.top + ExtraHeight(window.Dpi()), TRUE);
      break;
    }
    case Property::Caption:
      InvalidateRect(hwnd, nullptr, FALSE);
      [[fallthrough]];
    default:
      ShowOwn(window, node, property);
      break;
  }
  node.syncing = false;
}

}  // namespace pulsator::win32
