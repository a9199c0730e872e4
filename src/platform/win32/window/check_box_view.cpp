#include "platform/win32/window/form_window.h"
#include "platform/win32/window/kind_views.h"

namespace pulsator::win32 {

// Three states: the model's greyed value shows as the native one.
std::optional<NativeWindowSpec> CheckBoxView::Spec(const Control&) const {
  return NativeWindowSpec{L"BUTTON", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_3STATE};
}

void CheckBoxView::ShowOwn(Win32FormWindow&, Node& node, Property property) const {
  if (property == Property::Caption)
    SetWindowTextIfChanged(node.hwnd, node.control->Caption());
  else if (property == Property::Value)
    SendMessageW(node.hwnd, BM_SETCHECK,
                 static_cast<WPARAM>(static_cast<const CheckBox&>(*node.control).Value()), 0);
}

}  // namespace pulsator::win32
