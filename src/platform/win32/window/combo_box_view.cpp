#include "platform/win32/window/form_window.h"

#include <commctrl.h>

#include "platform/render_rules.h"
#include "platform/win32/text.h"
#include "platform/win32/window/kind_views.h"

namespace pulsator::win32 {
namespace {

// A drop-down combo box's window includes its list (pixels at 96 DPI).
constexpr int kDropListPixels = 240;

void ShowRows(Node& node) {
  const auto& combo = static_cast<const ComboBox&>(*node.control);
  render::ListSync sync = render::SyncRows(node.list_rows, static_cast<size_t>(combo.ListCount()));
  if (sync.clear) SendMessageW(node.hwnd, CB_RESETCONTENT, 0, 0);
  for (size_t i = sync.first; i < sync.end; ++i) {
    std::wstring row = Widen(combo.List(static_cast<int>(i)));
    SendMessageW(node.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  node.list_rows = sync.end;
}

}  // namespace

std::optional<NativeWindowSpec> ComboBoxView::Spec(const Control&) const {
  return NativeWindowSpec{L"COMBOBOX", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL |
                                           CBS_DROPDOWN | CBS_AUTOHSCROLL};
}

void ComboBoxView::Made(Node& node) const {
  // Its text field and list report to the combo box's node.
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (!GetComboBoxInfo(node.hwnd, &info)) return;
  for (HWND part : {info.hwndItem, info.hwndList}) {
    if (!part) continue;
    SetWindowLongPtrW(part, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&node));
    SetWindowSubclass(part, &Win32FormWindow::ControlProc, 1, reinterpret_cast<DWORD_PTR>(&node));
  }
}

void ComboBoxView::ShowOwn(Win32FormWindow& window, Node& node, Property property) const {
  const auto& combo = static_cast<const ComboBox&>(*node.control);
  switch (property) {
    case Property::List:
      ShowRows(node);
      break;
    case Property::ListIndex:
      ShowRows(node);
      if (SendMessageW(node.hwnd, CB_GETCURSEL, 0, 0) != combo.ListIndex())
        SendMessageW(node.hwnd, CB_SETCURSEL, static_cast<WPARAM>(combo.ListIndex()), 0);
      window.SyncText(node, combo.Text());
      break;
    case Property::Text:
      window.SyncText(node, combo.Text());
      break;
    default:
      break;
  }
}

int ComboBoxView::ExtraHeight(int dpi) const { return render::ScaledPixels(kDropListPixels, dpi); }

}  // namespace pulsator::win32
