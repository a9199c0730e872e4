// How one kind of control is shown by the Win32 form window: the native
// window it is made as (if any) and how each change of its model shows in
// it. One class per kind (kind_views.h); the window keeps none of these
// decisions itself.
#pragma once

#include "platform/win32/windows_api.h"

#include <optional>

#include "platform/controls.h"

namespace pulsator::win32 {

class Win32FormWindow;
struct Node;

// The window a control is made as.
struct NativeWindowSpec {
  const wchar_t* window_class = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  // One of the form's own classes (frames, pictures), whose procedure finds
  // the node from its creation data; else a system class, subclassed.
  bool own_class = false;
};

class KindView {
 public:
  virtual ~KindView() = default;
  // Nothing for a control drawn by its container or not drawn at all.
  virtual std::optional<NativeWindowSpec> Spec(const Control& control) const = 0;
  // After the window is made (a combo box's parts report to its node).
  virtual void Made(Node&) const {}
  // Shows the model's new value of `property` in the node's window.
  virtual void Show(Win32FormWindow& window, Node& node, Property property) const = 0;
};

// The view of a kind; one shared, stateless object per kind.
const KindView& KindViewOf(ControlKind kind);

}  // namespace pulsator::win32
