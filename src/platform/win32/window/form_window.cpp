#include "platform/win32/window/form_window.h"

#include <commctrl.h>

#include <algorithm>
#include <tuple>

#include "platform/render_rules.h"
#include "platform/win32/window/dpi.h"
#include "platform/win32/window/gdi.h"
#include "platform/win32/text.h"
#include "platform/win32/window/kind_views.h"
#include "platform/win32/window/window_classes.h"

namespace pulsator::win32 {
namespace {

constexpr DWORD kTopLevelStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                 WS_CLIPCHILDREN;

// A plain bitmap at another size, pixel by pixel.
Picture Stretched(const Image& image, int width, int height) {
  auto out = std::make_shared<Image>();
  out->width = width;
  out->height = height;
  out->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out->pixels[static_cast<size_t>(y * width + x)] =
          image.pixels[static_cast<size_t>(y * image.height / height * image.width +
                                           x * image.width / width)];
  return out;
}

}  // namespace

void Win32FormWindow::RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const wchar_t* name : {kFormClass, kFrameClass, kPictureClass}) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &Win32FormWindow::ContainerProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpszClassName = name;
    if (name == kFormClass) wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    RegisterClassExW(&wc);
  }
}

Win32FormWindow::Win32FormWindow(Form& form) : form_(form), alive_(std::make_shared<Win32FormWindow*>(this)) {
  RegisterClasses();
  dpi_ = SystemDpi();
  high_contrast_ = DesktopHighContrast();
  auto form_node = std::make_unique<Node>();
  form_node->owner = this;
  form_node->control = &form_;
  form_node_ = form_node.get();
  by_control_[&form_] = form_node_;
  nodes_.push_back(std::move(form_node));
  for (const auto& control : form_.Controls()) {
    auto node = std::make_unique<Node>();
    node->owner = this;
    node->control = control.get();
    node->view = &KindViewOf(control->Kind());
    by_control_[control.get()] = node.get();
    nodes_.push_back(std::move(node));
  }
  for (auto& node : nodes_)
    if (node.get() != form_node_) node->container = &NodeOf(*node->control->Container());

  CreateTopLevel();
  for (auto& node : nodes_)
    if (node.get() != form_node_) CreateNativeWindow(*node);
  StackChildren();
  for (auto& node : nodes_) {
    if (node.get() != form_node_) SyncAll(*node);
    node->control->SetView(this);
  }
  // Made on a monitor whose DPI is not the system's: laid out for it.
  if (int dpi = DpiOfWindow(form_node_->hwnd); dpi != dpi_) ApplyDpi(dpi, nullptr);
  if (form_.Visible()) ShowTopLevel();
}

Win32FormWindow::~Win32FormWindow() {
  *alive_ = nullptr;
  for (auto& node : nodes_) node->control->SetView(nullptr);
  if (form_node_->hwnd && IsWindow(form_node_->hwnd)) {
    SetWindowLongPtrW(form_node_->hwnd, GWLP_USERDATA, 0);
    DestroyWindow(form_node_->hwnd);
  }
  for (HICON icon : {big_icon_, small_icon_})
    if (icon) DestroyIcon(icon);
}

Node& Win32FormWindow::NodeOf(Control& control) { return *by_control_.at(&control); }

HWND Win32FormWindow::HandleOf(const Control& control) const {
  auto it = by_control_.find(&control);
  return it == by_control_.end() ? nullptr : it->second->hwnd;
}

RECT Win32FormWindow::PlaceOf(const Control& control) const {
  render::PixelRect r = render::PlaceOnScreen(control, dpi_);
  return {r.left, r.top, r.right, r.bottom};
}

void Win32FormWindow::StackChildren() {
  // Each container's children from the top down: each put at the bottom in
  // turn ends beneath the ones before it. Labels have no window.
  for (auto& container : nodes_)
    for (Control* c : render::StackedTopToBottom(form_, *container->control))
      if (HWND hwnd = by_control_[c]->hwnd)
        SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32FormWindow::CreateTopLevel() {
  RECT frame = FrameAroundClient(TwipsToPixels(form_.Width(), dpi_),
                                 TwipsToPixels(form_.Height(), dpi_), kTopLevelStyle, 0, dpi_);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int x = work.left + std::max<LONG>(0, (work.right - work.left - width) / 2);
  int y = work.top + std::max<LONG>(0, (work.bottom - work.top - height) / 2);
  form_node_->hwnd = CreateWindowExW(0, kFormClass, Widen(form_.Caption()).c_str(), kTopLevelStyle,
                                     x, y, width, height, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), form_node_);
  MakeIcons();
}

void Win32FormWindow::MakeIcons() {
  const Picture& icon = form_.Icon();
  if (!icon || !form_node_->hwnd) return;
  // Each drawn at the size the system shows it at this DPI.
  for (auto [which, metric, handle] : {std::tuple{ICON_BIG, SM_CXICON, &big_icon_},
                                       std::tuple{ICON_SMALL, SM_CXSMICON, &small_icon_}}) {
    int size = SystemMetricAt(metric, dpi_);
    Picture drawn = icon->redraw ? icon->redraw(size, size) : Stretched(*icon, size, size);
    HICON made = IconFromImage(*drawn);
    SendMessageW(form_node_->hwnd, WM_SETICON, static_cast<WPARAM>(which),
                 reinterpret_cast<LPARAM>(made));
    if (*handle) DestroyIcon(*handle);
    *handle = made;
  }
}

const Image& Win32FormWindow::AtDpi(const Picture& picture) {
  if (dpi_ == 96 || picture->width <= 0 || picture->height <= 0) return *picture;
  auto& [source, drawn] = scaled_[picture.get()];
  if (!drawn) {
    source = picture;
    int width = ScaledPixels(picture->width, dpi_), height = ScaledPixels(picture->height, dpi_);
    drawn = picture->redraw ? picture->redraw(width, height) : Stretched(*picture, width, height);
  }
  return *drawn;
}

void Win32FormWindow::ApplyDpi(int dpi, const RECT* frame) {
  if (dpi <= 0) return;
  dpi_ = dpi;
  scaled_.clear();
  for (auto& node : nodes_)
    if (node.get() != form_node_) {
      Sync(*node, Property::Font);
      Sync(*node, Property::Geometry);
    }
  HWND hwnd = form_node_->hwnd;
  if (frame) {
    SetWindowPos(hwnd, nullptr, frame->left, frame->top, frame->right - frame->left,
                 frame->bottom - frame->top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    RECT size = FrameAroundClient(TwipsToPixels(form_.Width(), dpi_),
                                  TwipsToPixels(form_.Height(), dpi_), kTopLevelStyle, 0, dpi_);
    SetWindowPos(hwnd, nullptr, 0, 0, size.right - size.left, size.bottom - size.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }
  MakeIcons();
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Win32FormWindow::CreateNativeWindow(Node& node) {
  std::optional<NativeWindowSpec> spec = node.view->Spec(*node.control);
  if (!spec) return;
  node.rect = PlaceOf(*node.control);
  auto id = static_cast<INT_PTR>(100 + (&node - nodes_.front().get()));
  node.hwnd = CreateWindowExW(spec->ex_style, spec->window_class, L"", spec->style, node.rect.left,
                              node.rect.top, node.rect.right - node.rect.left,
                              node.rect.bottom - node.rect.top, node.container->hwnd,
                              reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr),
                              spec->own_class ? &node : nullptr);
  if (!node.hwnd || spec->own_class) return;
  SetWindowLongPtrW(node.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&node));
  SetWindowSubclass(node.hwnd, &Win32FormWindow::ControlProc, 0, reinterpret_cast<DWORD_PTR>(&node));
  node.view->Made(node);
}

void Win32FormWindow::SyncAll(Node& node) {
  for (Property p : {Property::Font, Property::Geometry, Property::Caption, Property::Range,
                     Property::Value, Property::List, Property::ListIndex, Property::Text,
                     Property::Enabled, Property::Visible})
    Sync(node, p);
}

void Win32FormWindow::OnPropertyChanged(Control& control, Property property) {
  auto it = by_control_.find(&control);
  if (it != by_control_.end()) Sync(*it->second, property);
}

void Win32FormWindow::InvalidateLabel(Node& node) {
  if (!node.container || !node.container->hwnd) return;
  InvalidateRect(node.container->hwnd, &node.rect, FALSE);
  RECT now = PlaceOf(*node.control);
  InvalidateRect(node.container->hwnd, &now, FALSE);
  node.rect = now;
}

void Win32FormWindow::ShowTopLevel() {
  HWND hwnd = form_node_->hwnd;
  if (form_.State() == WindowState::Minimized)
    ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
  else
    ShowWindow(hwnd, shown_once_ ? SW_SHOW : SW_SHOWNORMAL);
  shown_once_ = true;
  UpdateWindow(hwnd);
}

void Win32FormWindow::Sync(Node& node, Property property) {
  if (&node == form_node_)
    SyncForm(property);
  else
    node.view->Show(*this, node, property);
}

void Win32FormWindow::SyncForm(Property property) {
  HWND hwnd = form_node_->hwnd;
  switch (property) {
    case Property::Caption:
      SetWindowTextW(hwnd, Widen(form_.Caption()).c_str());
      break;
    case Property::Visible:
      if (form_.Visible())
        ShowTopLevel();
      else
        ShowWindow(hwnd, SW_HIDE);
      break;
    case Property::WindowState:
      if (IsWindowVisible(hwnd) &&
          (form_.State() == WindowState::Minimized) != static_cast<bool>(IsIconic(hwnd)))
        ShowWindow(hwnd, form_.State() == WindowState::Minimized ? SW_MINIMIZE : SW_RESTORE);
      break;
    case Property::Focus: {
      Control* active = form_.ActiveControl();
      Node* target = active ? by_control_[active] : nullptr;
      if (target && target->hwnd && active->UsableOnScreen() && GetFocus() != target->hwnd &&
          !IsChild(target->hwnd, GetFocus()))
        SetFocus(target->hwnd);
      break;
    }
    case Property::Enabled:
      EnableWindow(hwnd, form_.Enabled());
      break;
    default:
      InvalidateRect(hwnd, nullptr, FALSE);
  }
}

void Win32FormWindow::SyncText(Node& node, const std::string& text) {
  bool was = node.syncing;
  node.syncing = true;
  SetWindowTextIfChanged(node.hwnd, text);
  node.syncing = was;
}

void Win32FormWindow::MoveFocusAwayFrom(Node& node) {
  HWND focus = GetFocus();
  if (!focus || (focus != node.hwnd && !IsChild(node.hwnd, focus))) return;
  // As the control goes, the focus goes on to the next one that can take it.
  Control* next = form_.NextInTabOrder();
  Node* target = next ? by_control_[next] : nullptr;
  if (!target || target == &node || !FocusOn(*target)) SetFocus(form_node_->hwnd);
}

}  // namespace pulsator::win32
