// A form of the control model shown as a native window: standard controls for
// buttons, check boxes, combo boxes, text boxes and scroll bars; own windows
// for frames and pictures; labels drawn by their container, beneath its child
// windows, so they can be transparent and lie under other controls.
// Every model change shows at once; every user action reaches the model.
// Colours, stacking, list rows and scaling follow the renderers' rules
// (platform/render_rules.h, through palette.h for colours),
// and a change of the desktop's colours shows at once. Everything is laid
// out and drawn at the DPI of the window's monitor, again when it changes.
#pragma once

#include "platform/win32/windows_api.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/controls.h"
#include "platform/win32/window/kind_view.h"
#include "platform/win32/window/palette.h"

struct IAccessible;  // <oleacc.h>

namespace pulsator::win32 {

class Win32FormWindow;

// One control (or the form itself) on the screen.
struct Node {
  Win32FormWindow* owner = nullptr;
  Control* control = nullptr;
  const KindView* view = nullptr;  // how its kind shows (window/kind_views.h)
  Node* container = nullptr;
  HWND hwnd = nullptr;  // null for labels (drawn by the container) and timers
  RECT rect{};          // in the container's client pixels
  bool syncing = false;  // the program is updating the native control
  size_t list_rows = 0;  // combo box: rows already in the native list
};

class Win32FormWindow : public ControlView {
  friend class ControlAccessible;
  friend class NativeAccessible;

 public:
  explicit Win32FormWindow(Form& form);
  ~Win32FormWindow() override;
  Win32FormWindow(const Win32FormWindow&) = delete;
  Win32FormWindow& operator=(const Win32FormWindow&) = delete;

  static void RegisterClasses();
  HWND Handle() const { return form_node_->hwnd; }
  Form& GetForm() { return form_; }
  // The native window of a control; null for labels and timers.
  HWND HandleOf(const Control& control) const;

  void OnPropertyChanged(Control& control, Property property) override;

  // For the kinds' views (window/kind_views.h).
  int Dpi() const { return dpi_; }
  // A control's place in its container's client area at the window's DPI.
  RECT PlaceOf(const Control& control) const;
  void InvalidateLabel(Node& node);
  void SyncText(Node& node, const std::string& text);
  void MoveFocusAwayFrom(Node& node);
  // Any other event of a painted label (its name changed), as the child of
  // its container's window.
  void AnnounceLabelEvent(Node& label, DWORD event);

  // Keys the form handles before the focused control sees them: Tab and
  // Shift+Tab along the tab order, Alt plus a caption's marked letter.
  bool PreTranslate(const MSG& msg);

  // Window procedures (form_window_events.cpp).
  static LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                                      UINT_PTR id, DWORD_PTR data);

 private:
  // Building (form_window.cpp).
  Node& NodeOf(Control& control);
  void CreateNativeWindow(Node& node);
  void CreateTopLevel();
  void Sync(Node& node, Property property);
  void SyncAll(Node& node);
  void SyncForm(Property property);
  // Child windows stacked by the renderers' rule (platform/render_rules.h).
  void StackChildren();
  // Gives the focus to a control, a label through its container; false when
  // it has no way to take it.
  bool FocusOn(Node& target);
  // The label that has the focus (its container has the system's), or null.
  Node* FocusedLabel();
  // Accessibility (form_window_accessible.cpp): the answer to WM_GETOBJECT
  // for the client area of a control's or container's window.
  LRESULT AccessibleObject(Node& node, WPARAM flags);
  // The answer for a native control's window: the system's own object, named
  // by the model where the system cannot name it
  // (form_window_native_accessible.cpp).
  LRESULT NativeAccessibleObject(Node& node, WPARAM flags);
  // The model's object for a node (one reference, the caller's).
  IAccessible* ModelAccessible(Node& node);
  // Sets up COM on this thread for handing objects over; false if it cannot.
  static bool ComReady();
  // The nodes the model places in `node` (timers aside), in the model's order.
  std::vector<Node*> ChildrenOf(const Node& node) const;
  // Tells assistive technologies that a painted label took the focus (the
  // system only sees its container's window take it).
  void AnnounceFocus(Node& label);
  void ShowTopLevel();
  // Lays the window out, letters and draws it at `dpi`; the top-level window
  // takes `frame` (the system's suggestion) or its design size there.
  void ApplyDpi(int dpi, const RECT* frame);
  void MakeIcons();
  // The picture as drawn at the window's DPI.
  const Image& AtDpi(const Picture& picture);

  // Input (form_window_events.cpp).
  LRESULT HandleContainer(Node& node, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT HandleControl(Node& node, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  void OnCommand(Node& node, HWND from, UINT code);
  void OnScroll(Node& node, UINT code);
  LRESULT OnColor(Node& node, HDC dc);
  // The desktop's colours or its high-contrast setting changed.
  void OnDesktopColorsChanged();
  Node* LabelAt(Node& container, POINT point);
  Node* NodeFromHandle(HWND hwnd);
  bool ClickMnemonic(wchar_t letter);

  // Painting (form_window_paint.cpp).
  ColorPair ColorsOf(const Control& control) const {
    return ScreenColors(control, high_contrast_, form_.SignalColors());
  }
  void PaintContainer(Node& node);
  void PaintLabel(HDC dc, Node& node);
  void DrawGraphicalButton(Node& node, const DRAWITEMSTRUCT& item);

  Form& form_;
  int dpi_ = 96;
  bool high_contrast_ = false;
  std::vector<std::unique_ptr<Node>> nodes_;
  std::map<const Control*, Node*> by_control_;
  Node* form_node_ = nullptr;
  Node* pressed_label_ = nullptr;
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
  // Pictures drawn at the DPI, by the picture they stand for (kept alive).
  std::map<const Image*, std::pair<Picture, Picture>> scaled_;
  bool shown_once_ = false;
  // The accessible objects handed out hold this; it is cleared when the
  // window goes, so that a client that keeps one gets an error, not a crash.
  std::shared_ptr<Win32FormWindow*> alive_;
};

}  // namespace pulsator::win32
