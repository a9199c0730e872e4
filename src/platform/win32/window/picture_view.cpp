#include "platform/win32/window/kind_views.h"
#include "platform/win32/window/window_classes.h"

namespace pulsator::win32 {

// Its own class, sunken: it paints its picture and the labels it holds.
std::optional<NativeWindowSpec> PictureView::Spec(const Control&) const {
  return NativeWindowSpec{kPictureClass, WS_CHILD | WS_CLIPSIBLINGS, WS_EX_CLIENTEDGE, true};
}

}  // namespace pulsator::win32
