// What the user does to a form's window, handed to the control model.
#include "platform/win32/window/form_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cwctype>

#include "platform/win32/window/gdi.h"
#include "platform/win32/text.h"

namespace pulsator::win32 {
namespace {

// The shift mask of key and mouse events: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftState() {
  return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
         (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

std::string TextOf(HWND hwnd) {
  int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return Narrow(text);
}

// The letter marked with "&" in a caption ("&&" is a plain ampersand), or 0.
wchar_t MnemonicOf(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<wchar_t>(towupper(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

}  // namespace

LRESULT CALLBACK Win32FormWindow::ContainerProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    if (auto* node = static_cast<Node*>(create->lpCreateParams)) node->hwnd = hwnd;
  }
  auto* node = reinterpret_cast<Node*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!node) return DefWindowProcW(hwnd, msg, wparam, lparam);
  return node->owner->HandleContainer(*node, msg, wparam, lparam);
}

LRESULT CALLBACK Win32FormWindow::ControlProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                                         UINT_PTR, DWORD_PTR data) {
  auto* node = reinterpret_cast<Node*>(data);
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, &Win32FormWindow::ControlProc, hwnd == node->hwnd ? 0 : 1);
    return DefSubclassProc(hwnd, msg, wparam, lparam);
  }
  return node->owner->HandleControl(*node, hwnd, msg, wparam, lparam);
}

Node* Win32FormWindow::NodeFromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto* node = reinterpret_cast<Node*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  for (auto& n : nodes_)
    if (n.get() == node) return node;
  return nullptr;
}

LRESULT Win32FormWindow::HandleContainer(Node& node, UINT msg, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = node.hwnd;
  bool is_form = &node == form_node_;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintContainer(node);
      return 0;
    case WM_COMMAND:
      if (Node* from = NodeFromHandle(reinterpret_cast<HWND>(lparam)))
        OnCommand(*from, reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_HSCROLL:
      if (Node* from = NodeFromHandle(reinterpret_cast<HWND>(lparam))) OnScroll(*from, LOWORD(wparam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      if (Node* from = NodeFromHandle(reinterpret_cast<HWND>(lparam)))
        return OnColor(*from, reinterpret_cast<HDC>(wparam));
      break;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
      if (Node* from = NodeFromHandle(item->hwndItem)) {
        DrawGraphicalButton(*from, *item);
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      if (node.control->Kind() == ControlKind::PictureBox) {
        MouseButton button = msg == WM_LBUTTONDOWN   ? MouseButton::Left
                             : msg == WM_RBUTTONDOWN ? MouseButton::Right
                                                     : MouseButton::Middle;
        auto& picture = static_cast<PictureBox&>(*node.control);
        if (picture.UsableOnScreen())
          picture.UserMouseDown(button, ShiftState(), static_cast<float>(PixelsToTwips(p.x, dpi_)),
                                static_cast<float>(PixelsToTwips(p.y, dpi_)));
        return 0;
      }
      if (msg == WM_LBUTTONDOWN) {
        pressed_label_ = LabelAt(node, p);
        if (pressed_label_) SetCapture(hwnd);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      Node* pressed = pressed_label_;
      pressed_label_ = nullptr;
      if (!pressed) return 0;
      if (GetCapture() == hwnd) ReleaseCapture();
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      if (pressed->container == &node && LabelAt(node, p) == pressed) pressed->control->RaiseClick();
      return 0;
    }
    case WM_CAPTURECHANGED:
      pressed_label_ = nullptr;
      return 0;
    case WM_KEYDOWN:
      // A label that acts as a button or link has the focus through its
      // container: Space or Enter clicks it.
      if (wparam == VK_SPACE || wparam == VK_RETURN) {
        Node* label = FocusedLabel();
        if (label && label->container == &node && label->control->UsableOnScreen()) {
          label->control->RaiseClick();
          return 0;
        }
      }
      break;
    case WM_KILLFOCUS:
      // The focus rectangle of a label it held goes.
      if (Control* active = form_.ActiveControl(); active && active->Kind() == ControlKind::Label)
        if (Node* label = by_control_[active]; label && label->container == &node) InvalidateLabel(*label);
      break;
    case WM_GETOBJECT:
      if (static_cast<LONG>(lparam) == static_cast<LONG>(OBJID_CLIENT))
        return AccessibleObject(node, wparam);
      break;
    default:
      break;
  }
  if (is_form) {
    switch (msg) {
      case WM_CLOSE:
        if (form_.Unload)
          form_.Unload();
        else
          form_.SetVisible(false);
        return 0;
      case WM_SYSCOLORCHANGE:
        OnDesktopColorsChanged();
        break;
      case 0x02E0:  // WM_DPICHANGED: moved to a monitor of another DPI
        ApplyDpi(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
        return 0;
      case WM_SETTINGCHANGE:
        if (wparam == SPI_SETHIGHCONTRAST) OnDesktopColorsChanged();
        break;
      case WM_SIZE:
        if (wparam == SIZE_MINIMIZED)
          form_.SetState(WindowState::Minimized);
        else if (wparam == SIZE_RESTORED || wparam == SIZE_MAXIMIZED)
          form_.SetState(WindowState::Normal);
        return 0;
      case WM_ACTIVATE:
        // Give the focus back to the control that had it, not to the window.
        if (LOWORD(wparam) != WA_INACTIVE && !HIWORD(wparam)) {
          Control* active = form_.ActiveControl();
          if (!active || !active->UsableOnScreen()) active = form_.NextInTabOrder();
          Node* target = active ? by_control_[active] : nullptr;
          if (target && FocusOn(*target)) return 0;
        }
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

LRESULT Win32FormWindow::HandleControl(Node& node, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Control& c = *node.control;
  switch (msg) {
    case WM_GETOBJECT:
      if (hwnd == node.hwnd && static_cast<LONG>(lparam) == static_cast<LONG>(OBJID_CLIENT))
        if (LRESULT object = NativeAccessibleObject(node, wparam)) return object;
      break;
    case WM_SETFOCUS: {
      LRESULT result = DefSubclassProc(hwnd, msg, wparam, lparam);
      form_.SetFocus(&c);
      return result;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (c.Kind() == ControlKind::TextBox &&
          !static_cast<TextBox&>(c).UserKeyDown(
              VirtualKeyOfCode(static_cast<std::int64_t>(wparam)).value_or(VirtualKey::NoKey),
              ShiftState()))
        return 0;
      break;
    case WM_CHAR:
      if (c.Kind() == ControlKind::TextBox &&
          !static_cast<TextBox&>(c).UserKeyPress(static_cast<int>(wparam)))
        return 0;
      break;
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
      if (c.Kind() == ControlKind::ComboBox && hwnd != node.hwnd) {
        // The drop-down list of a combo box was scrolled.
        LRESULT result = DefSubclassProc(hwnd, msg, wparam, lparam);
        static_cast<ComboBox&>(c).UserScroll();
        return result;
      }
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wparam, lparam);
}

void Win32FormWindow::OnCommand(Node& node, HWND from, UINT code) {
  Control& c = *node.control;
  if (node.syncing) return;
  switch (c.Kind()) {
    case ControlKind::CommandButton:
      if (code == BN_CLICKED || code == BN_DOUBLECLICKED) c.RaiseClick();
      break;
    case ControlKind::CheckBox:
      if (code == BN_CLICKED) static_cast<CheckBox&>(c).UserClick();
      break;
    case ControlKind::ComboBox: {
      auto& combo = static_cast<ComboBox&>(c);
      if (code == CBN_SELCHANGE) {
        auto index = static_cast<int>(SendMessageW(from, CB_GETCURSEL, 0, 0));
        combo.SetListIndex(index);
      } else if (code == CBN_EDITCHANGE) {
        combo.UserType(TextOf(from));
      }
      break;
    }
    case ControlKind::TextBox:
      if (code == EN_CHANGE) {
        std::string typed = TextOf(from);
        std::string kept = static_cast<TextBox&>(c).UserEdit(typed);
        if (kept != typed) {
          node.syncing = true;
          SetWindowTextW(from, Widen(kept).c_str());
          SendMessageW(from, EM_SETSEL, kept.size(), kept.size());
          node.syncing = false;
        }
      }
      break;
    default:
      break;
  }
}

void Win32FormWindow::OnScroll(Node& node, UINT code) {
  if (node.control->Kind() != ControlKind::HScrollBar) return;
  auto& bar = static_cast<HScrollBar&>(*node.control);
  int low = std::min(bar.Min(), bar.Max()), high = std::max(bar.Min(), bar.Max());
  int value = bar.Value();
  switch (code) {
    case SB_LINELEFT: value -= bar.SmallChange(); break;
    case SB_LINERIGHT: value += bar.SmallChange(); break;
    case SB_PAGELEFT: value -= bar.LargeChange(); break;
    case SB_PAGERIGHT: value += bar.LargeChange(); break;
    case SB_LEFT: value = low; break;
    case SB_RIGHT: value = high; break;
    case SB_THUMBPOSITION: {
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(node.hwnd, SB_CTL, &info);
      value = info.nTrackPos;
      break;
    }
    default:
      return;  // the thumb is dragged: the value changes when it is let go
  }
  bar.SetValue(std::clamp(value, low, high));
  SetScrollPos(node.hwnd, SB_CTL, bar.Value(), TRUE);
}

LRESULT Win32FormWindow::OnColor(Node& node, HDC dc) {
  ColorPair colors = ColorsOf(*node.control);
  SetTextColor(dc, colors.text);
  SetBkColor(dc, colors.back);
  return reinterpret_cast<LRESULT>(SolidBrush(colors.back));
}

void Win32FormWindow::OnDesktopColorsChanged() {
  high_contrast_ = DesktopHighContrast();
  RedrawWindow(form_node_->hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

Node* Win32FormWindow::LabelAt(Node& container, POINT point) {
  // The earlier-defined label lies on top.
  for (auto& n : nodes_) {
    if (n->container != &container || n->control->Kind() != ControlKind::Label) continue;
    if (!n->control->Visible() || !n->control->Enabled()) continue;
    if (PtInRect(&n->rect, point)) return n.get();
  }
  return nullptr;
}

bool Win32FormWindow::ClickMnemonic(wchar_t letter) {
  letter = static_cast<wchar_t>(towupper(letter));
  for (auto& n : nodes_) {
    Control& c = *n->control;
    if (c.Kind() != ControlKind::CommandButton && c.Kind() != ControlKind::CheckBox) continue;
    if (!n->hwnd || !c.UsableOnScreen() || MnemonicOf(c.Caption()) != letter) continue;
    SetFocus(n->hwnd);
    if (c.Kind() == ControlKind::CheckBox)
      static_cast<CheckBox&>(c).UserClick();
    else
      c.RaiseClick();
    return true;
  }
  return false;
}

bool Win32FormWindow::FocusOn(Node& target) {
  if (target.hwnd) {
    SetFocus(target.hwnd);
    return true;
  }
  // A windowless label: its container takes the system's focus, the model's
  // focus is on the label.
  if (target.control->Kind() != ControlKind::Label || !target.container || !target.container->hwnd)
    return false;
  SetFocus(target.container->hwnd);
  form_.SetFocus(target.control);
  InvalidateLabel(target);
  AnnounceFocus(target);
  return true;
}

Node* Win32FormWindow::FocusedLabel() {
  Control* active = form_.ActiveControl();
  if (!active || active->Kind() != ControlKind::Label) return nullptr;
  Node* node = by_control_[active];
  if (!node || !node->container || GetFocus() != node->container->hwnd) return nullptr;
  return node;
}

bool Win32FormWindow::PreTranslate(const MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB &&
      !(GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)) {
    Control* next = form_.NextInTabOrder(GetKeyState(VK_SHIFT) < 0);
    Node* target = next ? by_control_[next] : nullptr;
    if (target) FocusOn(*target);
    return true;
  }
  if (msg.message == WM_SYSCHAR) {
    // A text box that takes keys itself (a key-capture box) sees Alt+letter
    // as a key, not as the press of another control.
    Control* active = form_.ActiveControl();
    if (active && active->Kind() == ControlKind::TextBox && static_cast<TextBox*>(active)->KeyDown)
      return false;
    return ClickMnemonic(static_cast<wchar_t>(msg.wParam));
  }
  return false;
}

}  // namespace pulsator::win32
