// The form's controls as Active Accessibility objects (IAccessible), which
// screen readers and UI Automation read: the role and name the control model
// gives, for the windows the form draws itself (the form, its frames) and the
// labels it paints (which have no window of their own for the system to
// describe). Native controls keep the system's object
// (form_window_native_accessible.cpp).
#include "platform/win32/window/form_window.h"

#include <oleacc.h>

#include <memory>
#include <vector>

#include "platform/render_rules.h"
#include "platform/win32/text.h"

namespace pulsator::win32 {
namespace {

LONG RoleOf(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Window: return ROLE_SYSTEM_CLIENT;
    case AccessibleRole::Button: return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::CheckBox: return ROLE_SYSTEM_CHECKBUTTON;
    case AccessibleRole::ComboBox: return ROLE_SYSTEM_COMBOBOX;
    case AccessibleRole::Text: return ROLE_SYSTEM_TEXT;
    case AccessibleRole::Label: return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::Group: return ROLE_SYSTEM_GROUPING;
    case AccessibleRole::ScrollBar: return ROLE_SYSTEM_SCROLLBAR;
    case AccessibleRole::Picture: return ROLE_SYSTEM_GRAPHIC;
    case AccessibleRole::Link: return ROLE_SYSTEM_LINK;
    case AccessibleRole::None: break;
  }
  return ROLE_SYSTEM_CLIENT;
}

HRESULT Bstr(const std::string& text, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  std::wstring wide = Widen(text);
  *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

bool Clickable(const Control& c) {
  return c.Role() == AccessibleRole::Button || c.Role() == AccessibleRole::Link ||
         c.Role() == AccessibleRole::CheckBox;
}

}  // namespace

// One control of a live window. Children are the controls the model places
// in it (timers aside), each an object of its own.
class ControlAccessible final : public IAccessible {
 public:
  ControlAccessible(std::shared_ptr<Win32FormWindow*> window, Node& node)
      : window_(std::move(window)), node_(&node) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

  // IDispatch: not scripted.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!Live()) return CO_E_OBJNOTCONNECTED;
    if (node_->container) {
      *parent = new ControlAccessible(window_, *node_->container);
      return S_OK;
    }
    // The form: the system's object for its window frame.
    return AccessibleObjectFromWindow(node_->hwnd, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                      reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    if (!Live()) return CO_E_OBJNOTCONNECTED;
    *count = static_cast<long>(Children().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!Live()) return CO_E_OBJNOTCONNECTED;
    if (child.vt != VT_I4) return E_INVALIDARG;
    std::vector<Node*> children = Children();
    if (child.lVal < 1 || child.lVal > static_cast<long>(children.size())) return E_INVALIDARG;
    Node& node = *children[static_cast<size_t>(child.lVal - 1)];
    // A child with a window answers for itself: a native control with the
    // system's object, a container with the model's.
    if (node.hwnd)
      return AccessibleObjectFromWindow(node.hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IDispatch,
                                        reinterpret_cast<void**>(out));
    *out = new ControlAccessible(window_, node);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!Live()) return CO_E_OBJNOTCONNECTED;
    Node* n = Resolve(child);
    if (!n) return E_INVALIDARG;
    const Control& c = *n->control;
    // The window is named by its title.
    return Bstr(c.Kind() == ControlKind::Form ? c.Caption() : c.AccessibleName(), name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!Live()) return CO_E_OBJNOTCONNECTED;
    Node* n = Resolve(child);
    if (!n) return E_INVALIDARG;
    const Control& c = *n->control;
    switch (c.Kind()) {
      case ControlKind::TextBox: return Bstr(static_cast<const TextBox&>(c).Text(), value);
      case ControlKind::ComboBox: return Bstr(static_cast<const ComboBox&>(c).Text(), value);
      case ControlKind::HScrollBar:
        return Bstr(std::to_string(static_cast<const HScrollBar&>(c).Value()), value);
      default: return Bstr("", value);
    }
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (!Live()) return CO_E_OBJNOTCONNECTED;
    Node* n = Resolve(child);
    if (!n) return E_INVALIDARG;
    return Bstr(n->control->AccessibleDescription(), description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    if (!Live()) return CO_E_OBJNOTCONNECTED;
    Node* n = Resolve(child);
    if (!n) return E_INVALIDARG;
    role->vt = VT_I4;
    role->lVal = RoleOf(n->control->Role());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    if (!Live()) return CO_E_OBJNOTCONNECTED;
    Node* n = Resolve(child);
    if (!n) return E_INVALIDARG;
    const Control& c = *n->control;
    LONG bits = 0;
    if (c.Kind() != ControlKind::Form) {
      // Hidden, or covered by another control: not on screen for a reader.
      if (!render::SeenOnScreen((*window_)->GetForm(), c)) bits |= STATE_SYSTEM_INVISIBLE;
      if (!c.UsableOnScreen()) bits |= STATE_SYSTEM_UNAVAILABLE;
    }
    if (c.CanTakeFocus()) bits |= STATE_SYSTEM_FOCUSABLE;
    if (Focused(*n)) bits |= STATE_SYSTEM_FOCUSED;
    if (c.Kind() == ControlKind::CheckBox) {
      int value = static_cast<const CheckBox&>(c).Value();
      if (value == 1) bits |= STATE_SYSTEM_CHECKED;
      if (value == 2) bits |= STATE_SYSTEM_MIXED;
    }
    if (c.Role() == AccessibleRole::Link) bits |= STATE_SYSTEM_LINKED;
    if (c.Kind() == ControlKind::Label && !Clickable(c)) bits |= STATE_SYSTEM_READONLY;
    state->vt = VT_I4;
    state->lVal = bits;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return Bstr("", help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
    return Bstr("", shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    if (!Live()) return CO_E_OBJNOTCONNECTED;
    VariantInit(focus);
    if (Focused(*node_)) {
      focus->vt = VT_I4;
      focus->lVal = CHILDID_SELF;
    }
    // A painted label has the focus through this window: its child id.
    std::vector<Node*> children = Children();
    for (size_t i = 0; i < children.size(); ++i)
      if (!children[i]->hwnd && Focused(*children[i])) {
        focus->vt = VT_I4;
        focus->lVal = static_cast<LONG>(i + 1);
      }
    return focus->vt == VT_EMPTY ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection) VariantInit(selection);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!Live()) return CO_E_OBJNOTCONNECTED;
    Node* n = Resolve(child);
    if (!n) return E_INVALIDARG;
    const Control& c = *n->control;
    if (!Clickable(c)) return Bstr("", action);
    if (c.Kind() == ControlKind::CheckBox)
      return Bstr(static_cast<const CheckBox&>(c).Value() == 1 ? "Uncheck" : "Check", action);
    return Bstr(c.Role() == AccessibleRole::Link ? "Jump" : "Press", action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    if (!Live()) return CO_E_OBJNOTCONNECTED;
    Node* n = Resolve(child);
    if (!n) return E_INVALIDARG;
    if (!(flags & SELFLAG_TAKEFOCUS) || !n->control->CanTakeFocus() ||
        !n->control->UsableOnScreen())
      return S_FALSE;
    return (*window_)->FocusOn(*node_) ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    if (!Live()) return CO_E_OBJNOTCONNECTED;
    Node* n = Resolve(child);
    if (!n) return E_INVALIDARG;
    RECT r{};
    if (n->hwnd) {
      GetWindowRect(n->hwnd, &r);
    } else if (n->container && n->container->hwnd) {
      r = n->rect;
      MapWindowPoints(n->container->hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    }
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
    if (end) VariantInit(end);
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long, long, VARIANT* child) override {
    if (!child) return E_POINTER;
    VariantInit(child);
    child->vt = VT_I4;
    child->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!Live()) return CO_E_OBJNOTCONNECTED;
    Node* n = Resolve(child);
    if (!n) return E_INVALIDARG;
    Control& c = *n->control;
    if (!Clickable(c) || !c.UsableOnScreen()) return DISP_E_MEMBERNOTFOUND;
    if (c.Kind() == ControlKind::CheckBox)
      static_cast<CheckBox&>(c).UserClick();
    else
      c.RaiseClick();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  bool Live() const { return *window_ != nullptr; }

  bool Focused(const Node& node) const {
    if (node.control->Kind() == ControlKind::Form) return false;
    return (*window_)->GetForm().ActiveControl() == node.control;
  }

  // The node a call is about: this one (CHILDID_SELF) or one of its
  // children by its 1-based child id, as the system's focus events name a
  // painted label; null for any other id.
  Node* Resolve(const VARIANT& child) const {
    if (child.vt != VT_I4) return nullptr;
    if (child.lVal == CHILDID_SELF) return node_;
    std::vector<Node*> children = Children();
    if (child.lVal < 1 || child.lVal > static_cast<long>(children.size())) return nullptr;
    return children[static_cast<size_t>(child.lVal - 1)];
  }

  std::vector<Node*> Children() const {
    return (*window_)->ChildrenOf(*node_);
  }

  std::shared_ptr<Win32FormWindow*> window_;
  Node* node_;
  ULONG refs_ = 1;
};

std::vector<Node*> Win32FormWindow::ChildrenOf(const Node& node) const {
  std::vector<Node*> children;
  for (const auto& n : nodes_)
    if (n->container == &node) children.push_back(n.get());
  return children;
}

void Win32FormWindow::AnnounceFocus(Node& label) { AnnounceLabelEvent(label, EVENT_OBJECT_FOCUS); }

void Win32FormWindow::AnnounceLabelEvent(Node& label, DWORD event) {
  if (!label.container || !label.container->hwnd) return;
  std::vector<Node*> siblings = ChildrenOf(*label.container);
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i] == &label)
      NotifyWinEvent(event, label.container->hwnd, OBJID_CLIENT, static_cast<LONG>(i + 1));
}

bool Win32FormWindow::ComReady() {
  // Handing an object over goes through COM on this thread.
  static thread_local bool ready = [] {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;  // already set up otherwise
  }();
  return ready;
}

IAccessible* Win32FormWindow::ModelAccessible(Node& node) { return new ControlAccessible(alive_, node); }

LRESULT Win32FormWindow::AccessibleObject(Node& node, WPARAM flags) {
  if (!ComReady()) return 0;
  IAccessible* object = ModelAccessible(node);
  LRESULT result = LresultFromObject(__uuidof(IAccessible), flags, object);
  object->Release();
  return result;
}

}  // namespace pulsator::win32
