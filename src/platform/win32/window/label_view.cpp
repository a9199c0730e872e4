#include "platform/win32/window/form_window.h"
#include "platform/win32/window/kind_views.h"

namespace pulsator::win32 {

void LabelView::Show(Win32FormWindow& window, Node& node, Property property) const {
  window.InvalidateLabel(node);
  // A screen reader rereads a name only when told it changed ("RUNNING..").
  if (property == Property::Caption) window.AnnounceLabelEvent(node, EVENT_OBJECT_NAMECHANGE);
}

}  // namespace pulsator::win32
