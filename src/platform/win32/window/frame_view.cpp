#include "platform/win32/window/kind_views.h"
#include "platform/win32/window/window_classes.h"

namespace pulsator::win32 {

// A container of its own class: it paints its border, caption and labels.
std::optional<NativeWindowSpec> FrameView::Spec(const Control&) const {
  return NativeWindowSpec{kFrameClass, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                          WS_EX_CONTROLPARENT, true};
}

}  // namespace pulsator::win32
