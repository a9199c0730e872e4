#include "platform/win32/window/form_window.h"
#include "platform/win32/window/kind_views.h"

namespace pulsator::win32 {

std::optional<NativeWindowSpec> TextBoxView::Spec(const Control&) const {
  return NativeWindowSpec{L"EDIT", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL,
                          WS_EX_CLIENTEDGE};
}

void TextBoxView::ShowOwn(Win32FormWindow& window, Node& node, Property property) const {
  const auto& box = static_cast<const TextBox&>(*node.control);
  if (property == Property::Text) {
    if (box.MaxLength() > 0)
      SendMessageW(node.hwnd, EM_LIMITTEXT, static_cast<WPARAM>(box.MaxLength()), 0);
    window.SyncText(node, box.Text());
  } else if (property == Property::Selection) {
    // The native control counts UTF-16 units; the model counts bytes of
    // text that is ASCII wherever a selection is set.
    SendMessageW(node.hwnd, EM_SETSEL, static_cast<WPARAM>(box.SelStart()),
                 static_cast<LPARAM>(box.SelStart() + box.SelLength()));
  }
}

}  // namespace pulsator::win32
