// Drawing what the standard controls do not draw: the backgrounds of forms,
// frames and pictures, frame borders and captions, labels, graphical buttons.
#include <vector>

#include "platform/render_rules.h"
#include "platform/win32/window/dpi.h"
#include "platform/win32/window/form_window.h"
#include "platform/win32/window/gdi.h"
#include "platform/win32/text.h"

namespace pulsator::win32 {

void Win32FormWindow::PaintContainer(Node& node) {
  PAINTSTRUCT ps;
  HDC target = BeginPaint(node.hwnd, &ps);
  RECT client;
  GetClientRect(node.hwnd, &client);
  // Drawn off-screen first, so blinking labels do not flicker.
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  Control& c = *node.control;
  ColorPair colors = ColorsOf(c);
  FillRect(dc, &client, SolidBrush(colors.back));
  SetBkMode(dc, TRANSPARENT);

  if (c.Kind() == ControlKind::Frame && !c.Caption().empty()) {
    HGDIOBJ old_font = SelectObject(dc, FontFor(c.GetFont(), dpi_));
    std::wstring caption = Widen(c.Caption());
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    RECT border = client;
    border.top = size.cy / 2;
    DrawEdge(dc, &border, EDGE_ETCHED, BF_RECT);
    const int indent = ScaledPixels(6, dpi_), gap = ScaledPixels(2, dpi_);
    RECT text{indent, 0, indent + size.cx + 2 * gap, size.cy};
    FillRect(dc, &text, SolidBrush(colors.back));
    SetTextColor(dc, colors.text);
    TextOutW(dc, indent + gap, 0, caption.c_str(), static_cast<int>(caption.size()));
    SelectObject(dc, old_font);
  }
  if (c.Kind() == ControlKind::PictureBox) {
    const Picture& picture = static_cast<PictureBox&>(c).GetPicture();
    if (picture) DrawImage(dc, AtDpi(picture), 0, 0, colors.back);
  }
  // The bottom of the stack first, so that what lies on top is painted last.
  std::vector<Control*> stack = render::StackedTopToBottom(form_, c);
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (render::IsWindowless((*it)->Kind()) && (*it)->Visible()) PaintLabel(dc, *by_control_[*it]);

  BitBlt(target, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
         ps.rcPaint.bottom - ps.rcPaint.top, dc, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EndPaint(node.hwnd, &ps);
}

void Win32FormWindow::PaintLabel(HDC dc, Node& node) {
  Control& c = *node.control;
  RECT r = node.rect;
  ColorPair colors = ColorsOf(c);
  if (!c.TransparentBackground()) FillRect(dc, &r, SolidBrush(colors.back));
  HGDIOBJ old_font = SelectObject(dc, FontFor(c.GetFont(), dpi_));
  SetTextColor(dc, colors.text);
  std::wstring caption = Widen(c.Caption());
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
            DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  if (FocusedLabel() == &node) {
    // The system's dotted rectangle round the text shows the focus.
    RECT text = r;
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    IntersectRect(&text, &text, &r);
    DrawFocusRect(dc, &text);
  }
  SelectObject(dc, old_font);
}

void Win32FormWindow::DrawGraphicalButton(Node& node, const DRAWITEMSTRUCT& item) {
  Control& c = *node.control;
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  bool pressed = (item.itemState & ODS_SELECTED) != 0;
  ColorPair colors = ColorsOf(c);
  FillRect(dc, &r, SolidBrush(colors.back));
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  HGDIOBJ old_font = SelectObject(dc, FontFor(c.GetFont(), dpi_));
  SetBkMode(dc, TRANSPARENT);
  bool usable = !(item.itemState & ODS_DISABLED);
  SetTextColor(dc, usable ? colors.text : GetSysColor(COLOR_GRAYTEXT));
  RECT text = r;
  if (pressed) OffsetRect(&text, 1, 1);
  std::wstring caption = Widen(c.Caption());
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = r;
    InflateRect(&focus, -ScaledPixels(3, dpi_), -ScaledPixels(3, dpi_));
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, old_font);
}

}  // namespace pulsator::win32
