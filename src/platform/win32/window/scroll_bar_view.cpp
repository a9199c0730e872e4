#include <algorithm>

#include "platform/win32/window/form_window.h"
#include "platform/win32/window/kind_views.h"

namespace pulsator::win32 {

std::optional<NativeWindowSpec> ScrollBarView::Spec(const Control&) const {
  return NativeWindowSpec{L"SCROLLBAR", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | SBS_HORZ};
}

void ScrollBarView::ShowOwn(Win32FormWindow&, Node& node, Property property) const {
  const auto& bar = static_cast<const HScrollBar&>(*node.control);
  if (property == Property::Range)
    SetScrollRange(node.hwnd, SB_CTL, std::min(bar.Min(), bar.Max()), std::max(bar.Min(), bar.Max()),
                   FALSE);
  if (property == Property::Range || property == Property::Value)
    SetScrollPos(node.hwnd, SB_CTL, bar.Value(), TRUE);
}

}  // namespace pulsator::win32
