// The accessible object of a native control (button, check box, edit box,
// combo box, scroll bar): the system's own, which knows the control's parts
// (a combo box's list, an edit box's text, a scroll bar's arrows and thumb)
// and the window it belongs to. Where the system's answer lacks something,
// the model's object answers instead: the name where the model names the
// control by a painted label (no window the system could find) or by a name
// of its own, or where the system finds none; the role, value, state and
// action where the system knows only a window of a class it does not
// describe (a plain client, as Wine's objects for most classes are).
#include "platform/win32/window/form_window.h"

#include <oleacc.h>

#include <memory>


namespace pulsator::win32 {
namespace {

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// True when the model names the control otherwise than its own caption.
bool NamedByModel(const Control& c) {
  return c.Accessible().labelled_by != nullptr || !c.Accessible().name.empty();
}

}  // namespace

class NativeAccessible final : public IAccessible {
 public:
  NativeAccessible(IAccessible* system, IAccessible* model, std::shared_ptr<Win32FormWindow*> window,
                   const Control& control)
      : system_(system), model_(model), window_(std::move(window)), control_(&control) {
    system_->AddRef();
    model_->AddRef();
  }

  // IUnknown. The interfaces only the system's object has (its children as an
  // enumeration, its window) are the system's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return system_->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return system_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return system_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return system_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* error, UINT* bad) override {
    return system_->Invoke(id, iid, locale, flags, params, result, error, bad);
  }

  // IAccessible: of the control itself, the system's answer or the model's
  // where the system's lacks it; of its parts, the system's.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    if (!IsSelf(child) || !Live()) return system_->get_accName(child, name);
    if (NamedByModel(*control_)) return model_->get_accName(child, name);
    return TextOr(system_->get_accName(child, name), name, [&] { return model_->get_accName(child, name); });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (!description) return E_POINTER;
    if (!IsSelf(child) || !Live()) return system_->get_accDescription(child, description);
    return TextOr(system_->get_accDescription(child, description), description,
                  [&] { return model_->get_accDescription(child, description); });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!value) return E_POINTER;
    if (!IsSelf(child) || !Live() || !Plain()) return system_->get_accValue(child, value);
    return TextOr(system_->get_accValue(child, value), value,
                  [&] { return model_->get_accValue(child, value); });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (IsSelf(child) && Live() && Plain()) return model_->get_accRole(child, role);
    return system_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    HRESULT hr = system_->get_accState(child, state);
    if (!IsSelf(child) || !Live() || !Plain() || hr != S_OK || state->vt != VT_I4) return hr;
    // What a plain window cannot tell: checked or not.
    VARIANT model;
    VariantInit(&model);
    if (model_->get_accState(child, &model) == S_OK && model.vt == VT_I4)
      state->lVal |= model.lVal & (STATE_SYSTEM_CHECKED | STATE_SYSTEM_MIXED);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!action) return E_POINTER;
    if (!IsSelf(child) || !Live() || !Plain()) return system_->get_accDefaultAction(child, action);
    return TextOr(system_->get_accDefaultAction(child, action), action,
                  [&] { return model_->get_accDefaultAction(child, action); });
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (IsSelf(child) && Live() && Plain()) return model_->accDoDefaultAction(child);
    return system_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return system_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return system_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return system_->get_accChild(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return system_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return system_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return system_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return system_->get_accFocus(focus); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return system_->get_accSelection(selection);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return system_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return system_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return system_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return system_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return system_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return system_->put_accValue(child, value);
  }

 private:
  ~NativeAccessible() {
    system_->Release();
    model_->Release();
  }
  bool Live() const { return *window_ != nullptr; }

  // True when the system's object knows only a window, not what control it
  // is: it says "client" where the model knows a control.
  bool Plain() const {
    VARIANT self, role;
    VariantInit(&self);
    VariantInit(&role);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return system_->get_accRole(self, &role) == S_OK && role.vt == VT_I4 &&
           role.lVal == ROLE_SYSTEM_CLIENT;
  }

  // The system's text where it gave one, else the model's.
  template <typename Model>
  static HRESULT TextOr(HRESULT system, BSTR* text, Model model) {
    if (system == S_OK && *text && SysStringLen(*text) > 0) return system;
    if (SUCCEEDED(system)) SysFreeString(*text);
    *text = nullptr;
    return model();
  }

  IAccessible* system_;
  IAccessible* model_;
  std::shared_ptr<Win32FormWindow*> window_;
  const Control* control_;
  ULONG refs_ = 1;
};

LRESULT Win32FormWindow::NativeAccessibleObject(Node& node, WPARAM flags) {
  if (!ComReady()) return 0;
  IAccessible* system = nullptr;
  if (FAILED(CreateStdAccessibleObject(node.hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&system))) ||
      !system)
    return 0;  // the system answers with its own object then
  IAccessible* model = ModelAccessible(node);
  auto* object = new NativeAccessible(system, model, alive_, *node.control);
  system->Release();
  model->Release();
  LRESULT result = LresultFromObject(__uuidof(IAccessible), flags, object);
  object->Release();
  return result;
}

}  // namespace pulsator::win32
