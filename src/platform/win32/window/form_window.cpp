#include "platform/win32/window/form_window.h"

#include <commctrl.h>

#include <algorithm>
#include <tuple>

#include "platform/win32/window/dpi.h"
#include "platform/win32/window/gdi.h"
#include "platform/win32/text.h"
#include "platform/win32/window/window_classes.h"

namespace pulsator::win32 {
namespace {

constexpr DWORD kTopLevelStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                 WS_CLIPCHILDREN;
// A drop-down combo box's window includes its list (pixels at 96 DPI).
constexpr int kDropListPixels = 240;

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

std::wstring WindowText(HWND hwnd) {
  int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace

void FormWindow::RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const wchar_t* name : {kFormClass, kFrameClass, kPictureClass}) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &FormWindow::ContainerProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpszClassName = name;
    if (name == kFormClass) wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    RegisterClassExW(&wc);
  }
}

FormWindow::FormWindow(Form& form) : form_(form), alive_(std::make_shared<FormWindow*>(this)) {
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
    by_control_[control.get()] = node.get();
    nodes_.push_back(std::move(node));
  }
  for (auto& node : nodes_)
    if (node.get() != form_node_) node->container = &NodeOf(*node->control->Container());

  CreateTopLevel();
  // In the order the controls are defined: each new child window goes below
  // the ones before it, so an earlier control lies on top of a later one.
  for (auto& node : nodes_)
    if (node.get() != form_node_) CreateNativeWindow(*node);
  for (auto& node : nodes_) {
    if (node.get() != form_node_) SyncAll(*node);
    node->control->SetView(this);
  }
  // Made on a monitor whose DPI is not the system's: laid out for it.
  if (int dpi = DpiOfWindow(form_node_->hwnd); dpi != dpi_) ApplyDpi(dpi, nullptr);
  if (form_.Visible()) ShowTopLevel();
}

FormWindow::~FormWindow() {
  *alive_ = nullptr;
  for (auto& node : nodes_) node->control->SetView(nullptr);
  if (form_node_->hwnd && IsWindow(form_node_->hwnd)) {
    SetWindowLongPtrW(form_node_->hwnd, GWLP_USERDATA, 0);
    DestroyWindow(form_node_->hwnd);
  }
  for (HICON icon : {big_icon_, small_icon_})
    if (icon) DestroyIcon(icon);
}

Node& FormWindow::NodeOf(Control& control) { return *by_control_.at(&control); }

HWND FormWindow::HandleOf(const Control& control) const {
  auto it = by_control_.find(&control);
  return it == by_control_.end() ? nullptr : it->second->hwnd;
}

RECT FormWindow::PixelRect(const Control& control) const {
  RECT r;
  r.left = TwipsToPixels(control.Left(), dpi_);
  r.top = TwipsToPixels(control.Top(), dpi_);
  r.right = TwipsToPixels(control.Left() + control.Width(), dpi_);
  r.bottom = TwipsToPixels(control.Top() + control.Height(), dpi_);
  return r;
}

void FormWindow::CreateTopLevel() {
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

void FormWindow::MakeIcons() {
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

const Image& FormWindow::AtDpi(const Picture& picture) {
  if (dpi_ == 96 || picture->width <= 0 || picture->height <= 0) return *picture;
  auto& [source, drawn] = scaled_[picture.get()];
  if (!drawn) {
    source = picture;
    int width = ScaledPixels(picture->width, dpi_), height = ScaledPixels(picture->height, dpi_);
    drawn = picture->redraw ? picture->redraw(width, height) : Stretched(*picture, width, height);
  }
  return *drawn;
}

void FormWindow::ApplyDpi(int dpi, const RECT* frame) {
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

void FormWindow::CreateNativeWindow(Node& node) {
  Control& c = *node.control;
  const wchar_t* cls = nullptr;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS, ex = 0;
  switch (c.Kind()) {
    case ControlKind::Label:
    case ControlKind::Form:
      return;
    case ControlKind::Frame:
      cls = kFrameClass;
      style |= WS_CLIPCHILDREN;
      ex = WS_EX_CONTROLPARENT;
      break;
    case ControlKind::PictureBox:
      cls = kPictureClass;
      ex = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::CommandButton:
      cls = L"BUTTON";
      style |= WS_TABSTOP |
               (static_cast<CommandButton&>(c).Graphical() ? BS_OWNERDRAW : BS_PUSHBUTTON);
      break;
    case ControlKind::CheckBox:
      cls = L"BUTTON";
      style |= WS_TABSTOP | BS_3STATE;
      break;
    case ControlKind::ComboBox:
      cls = L"COMBOBOX";
      style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
      break;
    case ControlKind::TextBox:
      cls = L"EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      ex = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::HScrollBar:
      cls = L"SCROLLBAR";
      style |= WS_TABSTOP | SBS_HORZ;
      break;
  }
  HWND parent = node.container->hwnd;
  node.rect = PixelRect(c);
  auto id = static_cast<INT_PTR>(100 + (&node - nodes_.front().get()));
  bool own_class = cls == kFrameClass || cls == kPictureClass;
  node.hwnd = CreateWindowExW(ex, cls, L"", style, node.rect.left, node.rect.top,
                              node.rect.right - node.rect.left, node.rect.bottom - node.rect.top,
                              parent, reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr),
                              own_class ? &node : nullptr);
  if (!node.hwnd) return;
  SetWindowPos(node.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (own_class) return;
  SetWindowLongPtrW(node.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&node));
  SetWindowSubclass(node.hwnd, &FormWindow::ControlProc, 0, reinterpret_cast<DWORD_PTR>(&node));
  if (c.Kind() == ControlKind::ComboBox) {
    // Its text field and list report to the combo box's node.
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (GetComboBoxInfo(node.hwnd, &info)) {
      for (HWND part : {info.hwndItem, info.hwndList}) {
        if (!part) continue;
        SetWindowLongPtrW(part, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&node));
        SetWindowSubclass(part, &FormWindow::ControlProc, 1, reinterpret_cast<DWORD_PTR>(&node));
      }
    }
  }
}

void FormWindow::SyncAll(Node& node) {
  for (Property p : {Property::Font, Property::Geometry, Property::Caption, Property::Range,
                     Property::Value, Property::List, Property::ListIndex, Property::Text,
                     Property::Enabled, Property::Visible})
    Sync(node, p);
}

void FormWindow::OnPropertyChanged(Control& control, Property property) {
  auto it = by_control_.find(&control);
  if (it != by_control_.end()) Sync(*it->second, property);
}

void FormWindow::InvalidateLabel(Node& node) {
  if (!node.container || !node.container->hwnd) return;
  InvalidateRect(node.container->hwnd, &node.rect, FALSE);
  RECT now = PixelRect(*node.control);
  InvalidateRect(node.container->hwnd, &now, FALSE);
  node.rect = now;
}

void FormWindow::ShowTopLevel() {
  HWND hwnd = form_node_->hwnd;
  if (form_.State() == WindowState::Minimized)
    ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
  else
    ShowWindow(hwnd, shown_once_ ? SW_SHOW : SW_SHOWNORMAL);
  shown_once_ = true;
  UpdateWindow(hwnd);
}

void FormWindow::Sync(Node& node, Property property) {
  Control& c = *node.control;
  HWND hwnd = node.hwnd;
  if (&node == form_node_) {
    switch (property) {
      case Property::Caption:
        SetWindowTextW(hwnd, Widen(c.Caption()).c_str());
        break;
      case Property::Visible:
        if (c.Visible())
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
        EnableWindow(hwnd, c.Enabled());
        break;
      default:
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    return;
  }
  if (!hwnd) {  // a label, drawn by its container
    InvalidateLabel(node);
    // A screen reader rereads a name only when told it changed ("RUNNING..").
    if (property == Property::Caption) AnnounceLabelEvent(node, EVENT_OBJECT_NAMECHANGE);
    return;
  }
  node.syncing = true;
  switch (property) {
    case Property::Caption:
      if (c.Kind() == ControlKind::CommandButton || c.Kind() == ControlKind::CheckBox) {
        std::wstring caption = Widen(c.Caption());
        if (WindowText(hwnd) != caption) SetWindowTextW(hwnd, caption.c_str());
      } else {
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    case Property::Visible:
      if (!c.Visible()) MoveFocusAwayFrom(node);
      ShowWindow(hwnd, c.Visible() ? SW_SHOWNA : SW_HIDE);
      break;
    case Property::Enabled:
      if (!c.Enabled()) MoveFocusAwayFrom(node);
      EnableWindow(hwnd, c.Enabled());
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case Property::ForeColor:
    case Property::BackColor:
    case Property::Picture:
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      break;
    case Property::Font:
      SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c.GetFont(), dpi_)), TRUE);
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      break;
    case Property::Geometry: {
      node.rect = PixelRect(c);
      int height = node.rect.bottom - node.rect.top;
      if (c.Kind() == ControlKind::ComboBox) height += ScaledPixels(kDropListPixels, dpi_);
      MoveWindow(hwnd, node.rect.left, node.rect.top, node.rect.right - node.rect.left, height,
                 TRUE);
      break;
    }
    case Property::Value:
      if (c.Kind() == ControlKind::CheckBox)
        SendMessageW(hwnd, BM_SETCHECK, static_cast<WPARAM>(static_cast<CheckBox&>(c).Value()), 0);
      else if (c.Kind() == ControlKind::HScrollBar)
        SetScrollPos(hwnd, SB_CTL, static_cast<HScrollBar&>(c).Value(), TRUE);
      break;
    case Property::Range:
      if (c.Kind() == ControlKind::HScrollBar) {
        auto& bar = static_cast<HScrollBar&>(c);
        SetScrollRange(hwnd, SB_CTL, std::min(bar.Min(), bar.Max()), std::max(bar.Min(), bar.Max()),
                       FALSE);
        SetScrollPos(hwnd, SB_CTL, bar.Value(), TRUE);
      }
      break;
    case Property::List:
      if (c.Kind() == ControlKind::ComboBox) SyncList(node);
      break;
    case Property::ListIndex:
      if (c.Kind() == ControlKind::ComboBox) {
        auto& combo = static_cast<ComboBox&>(c);
        SyncList(node);
        if (SendMessageW(hwnd, CB_GETCURSEL, 0, 0) != combo.ListIndex())
          SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(combo.ListIndex()), 0);
        SyncText(node, combo.Text());
      }
      break;
    case Property::Text:
      if (c.Kind() == ControlKind::TextBox) {
        auto& box = static_cast<TextBox&>(c);
        if (box.MaxLength() > 0) SendMessageW(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(box.MaxLength()), 0);
        SyncText(node, box.Text());
      } else if (c.Kind() == ControlKind::ComboBox) {
        SyncText(node, static_cast<ComboBox&>(c).Text());
      }
      break;
    case Property::Selection:
      if (c.Kind() == ControlKind::TextBox) {
        auto& box = static_cast<TextBox&>(c);
        // The native control counts UTF-16 units; the model counts bytes of
        // text that is ASCII wherever a selection is set.
        SendMessageW(hwnd, EM_SETSEL, static_cast<WPARAM>(box.SelStart()),
                     static_cast<LPARAM>(box.SelStart() + box.SelLength()));
      }
      break;
    default:
      break;
  }
  node.syncing = false;
}

void FormWindow::SyncText(Node& node, const std::string& text) {
  std::wstring wide = Widen(text);
  if (WindowText(node.hwnd) == wide) return;
  bool was = node.syncing;
  node.syncing = true;
  SetWindowTextW(node.hwnd, wide.c_str());
  node.syncing = was;
}

void FormWindow::SyncList(Node& node) {
  auto& combo = static_cast<ComboBox&>(*node.control);
  auto count = static_cast<size_t>(combo.ListCount());
  // Rows are only ever added at the end or all cleared at once.
  if (count < node.list_rows || count == 0) {
    SendMessageW(node.hwnd, CB_RESETCONTENT, 0, 0);
    node.list_rows = 0;
  }
  for (; node.list_rows < count; ++node.list_rows) {
    std::wstring row = Widen(combo.List(static_cast<int>(node.list_rows)));
    SendMessageW(node.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
}

void FormWindow::MoveFocusAwayFrom(Node& node) {
  HWND focus = GetFocus();
  if (!focus || (focus != node.hwnd && !IsChild(node.hwnd, focus))) return;
  // As the control goes, the focus goes on to the next one that can take it.
  Control* next = form_.NextInTabOrder();
  Node* target = next ? by_control_[next] : nullptr;
  if (!target || target == &node || !FocusOn(*target)) SetFocus(form_node_->hwnd);
}

}  // namespace pulsator::win32
