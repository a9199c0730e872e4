#include "platform/win32/window/form_window.h"
#include "platform/win32/window/kind_views.h"

namespace pulsator::win32 {

// A graphical button shows its own face colour, so the window draws it.
std::optional<NativeWindowSpec> ButtonView::Spec(const Control& control) const {
  bool graphical = static_cast<const CommandButton&>(control).Graphical();
  return NativeWindowSpec{L"BUTTON", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP |
                                         static_cast<DWORD>(graphical ? BS_OWNERDRAW : BS_PUSHBUTTON)};
}

void ButtonView::ShowOwn(Win32FormWindow&, Node& node, Property property) const {
  if (property == Property::Caption) SetWindowTextIfChanged(node.hwnd, node.control->Caption());
}

}  // namespace pulsator::win32
