// The Win32 window behind the renderer contract (tests/support/renderer_contract),
// under Wine: read back through the native controls, their accessible objects
// and the screen.
#include "platform/win32/window/form_window.h"

#include <oleacc.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/win32/window/palette.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"
#include "renderer_under_test.h"
#include "win32_test_support.h"

namespace pulsator::contract {
namespace {

using win32::Narrow;

AccessibleRole ModelRole(LONG role) {
  switch (role) {
    case ROLE_SYSTEM_CLIENT: return AccessibleRole::Window;
    case ROLE_SYSTEM_PUSHBUTTON: return AccessibleRole::Button;
    case ROLE_SYSTEM_CHECKBUTTON: return AccessibleRole::CheckBox;
    case ROLE_SYSTEM_COMBOBOX: return AccessibleRole::ComboBox;
    case ROLE_SYSTEM_TEXT: return AccessibleRole::Text;
    case ROLE_SYSTEM_STATICTEXT: return AccessibleRole::Label;
    case ROLE_SYSTEM_GROUPING: return AccessibleRole::Group;
    case ROLE_SYSTEM_SCROLLBAR: return AccessibleRole::ScrollBar;
    case ROLE_SYSTEM_GRAPHIC: return AccessibleRole::Picture;
    case ROLE_SYSTEM_LINK: return AccessibleRole::Link;
    default: return AccessibleRole::None;
  }
}

// Role, name and visibility of an object, or of one of its simple children.
RendererUnderTest::Accessible Read(IAccessible& object, LONG child) {
  VARIANT id;
  VariantInit(&id);
  id.vt = VT_I4;
  id.lVal = child;
  RendererUnderTest::Accessible read;
  VARIANT role;
  VariantInit(&role);
  if (object.get_accRole(id, &role) == S_OK && role.vt == VT_I4) read.role = ModelRole(role.lVal);
  BSTR name = nullptr;
  if (object.get_accName(id, &name) == S_OK && name) read.name = Narrow(name);
  SysFreeString(name);
  VARIANT state;
  VariantInit(&state);
  if (object.get_accState(id, &state) == S_OK && state.vt == VT_I4)
    read.on_screen = (state.lVal & STATE_SYSTEM_INVISIBLE) == 0;
  return read;
}

IAccessible* ObjectOf(HWND hwnd) {
  IAccessible* object = nullptr;
  if (AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                 reinterpret_cast<void**>(&object)) != S_OK)
    return nullptr;
  return object;
}

class Win32RendererUnderTest : public RendererUnderTest {
 public:
  ~Win32RendererUnderTest() override {
    Close();
    win32::SetHighContrastForTesting(std::nullopt);
  }
  std::vector<int> Dpis() const override { return {96, 144}; }
  void Show(Form& form, int dpi, bool high_contrast) override {
    Close();
    win32::SetHighContrastForTesting(high_contrast);
    form_ = &form;
    platform_.OpenWindow(form);
    view_ = platform_.WindowOf(form);
    if (dpi != 96) {
      // As Windows tells a window moved to a monitor of another DPI.
      RECT r;
      GetWindowRect(view_->Handle(), &r);
      SendMessageW(view_->Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&r));
    }
  }
  void Settle() override {
    RedrawWindow(view_->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    platform_.ProcessPendingEvents();
    GdiFlush();
    shot_.reset();
  }
  Color Desktop(Color system) override { return static_cast<Color>(GetSysColor(static_cast<int>(system & 0xFF))); }
  std::string Caption(const Control& control) override { return TextOf(Of(control)); }
  std::string Text(const Control& control) override { return TextOf(Of(control)); }
  bool Enabled(const Control& control) override { return IsWindowEnabled(Of(control)); }
  bool Visible(const Control& control) override {
    return (GetWindowLongW(Of(control), GWL_STYLE) & WS_VISIBLE) != 0;
  }
  int Value(const Control& control) override {
    if (control.Kind() == ControlKind::CheckBox)
      return static_cast<int>(SendMessageW(Of(control), BM_GETCHECK, 0, 0));
    return GetScrollPos(Of(control), SB_CTL);
  }
  std::vector<std::string> Rows(const ComboBox& combo) override {
    std::vector<std::string> rows;
    HWND hwnd = Of(combo);
    auto count = SendMessageW(hwnd, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring row(static_cast<size_t>(SendMessageW(hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, L'\0');
      SendMessageW(hwnd, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row.data()));
      row.resize(row.size() - 1);
      rows.push_back(Narrow(row));
    }
    return rows;
  }
  render::PixelRect Place(const Control& control) override {
    HWND hwnd = view_->HandleOf(control);
    RECT r;
    if (hwnd) {
      GetWindowRect(hwnd, &r);
      MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    } else {
      r = view_->PlaceOf(control);  // painted where the window places it
    }
    return {r.left, r.top, r.right, r.bottom};
  }
  Color PixelAt(int x, int y) override {
    if (!shot_) shot_.emplace(view_->Handle());
    std::uint32_t rgb = shot_->AtClient(x, y);
    if (rgb == 0xFF000000) return rgb;  // outside the window
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  }
  std::optional<Accessible> AccessibleOf(const Control& control) override {
    HWND hwnd = view_->HandleOf(control);
    if (hwnd) {
      IAccessible* object = ObjectOf(hwnd);
      if (!object) return std::nullopt;
      Accessible read = Read(*object, CHILDID_SELF);
      object->Release();
      return read;
    }
    // A painted label: a child of its container's object, which lists its
    // children in the model's order.
    HWND owner = view_->HandleOf(*control.Container());
    if (!owner) owner = view_->Handle();
    IAccessible* container = ObjectOf(owner);
    if (!container) return std::nullopt;
    LONG index = 0, position = -1;
    for (const auto& c : form_->Controls()) {
      if (c->Container() != control.Container()) continue;
      if (c.get() == &control) position = index;
      ++index;
    }
    std::vector<VARIANT> children(static_cast<size_t>(index));
    LONG got = 0;
    std::optional<Accessible> read;
    if (position >= 0 &&
        AccessibleChildren(container, 0, index, children.data(), &got) == S_OK && position < got) {
      const VARIANT& child = children[static_cast<size_t>(position)];
      if (child.vt == VT_I4) read = Read(*container, child.lVal);
      IAccessible* object = nullptr;
      if (child.vt == VT_DISPATCH && child.pdispVal &&
          child.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object)) == S_OK) {
        read = Read(*object, CHILDID_SELF);
        object->Release();
      }
    }
    for (LONG i = 0; i < got; ++i) VariantClear(&children[static_cast<size_t>(i)]);
    container->Release();
    return read;
  }

 private:
  void Close() {
    if (form_) platform_.CloseWindow(*form_);
    form_ = nullptr;
    view_ = nullptr;
  }
  HWND Of(const Control& control) {
    HWND hwnd = view_->HandleOf(control);
    if (!hwnd) std::abort();  // the contract asks only for controls with windows here
    return hwnd;
  }
  static std::string TextOf(HWND hwnd) {
    int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return Narrow(text);
  }

  win32::Win32Platform platform_;
  Form* form_ = nullptr;
  win32::Win32FormWindow* view_ = nullptr;
  std::optional<win32::testing::Screenshot> shot_;  // taken at the first pixel asked after a change
};

}  // namespace

std::unique_ptr<RendererUnderTest> MakeRendererUnderTest() {
  return std::make_unique<Win32RendererUnderTest>();
}

}  // namespace pulsator::contract
