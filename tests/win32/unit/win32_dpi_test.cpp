// The main window follows a move to a monitor of another DPI: Windows sends
// WM_DPICHANGED with the new DPI and a suggested window rectangle; the window
// takes the rectangle and is laid out, lettered and drawn again at the new
// DPI, its pictures and icons drawn afresh at the new size. Wine has one
// DPI for every monitor, so the test sends the message as Windows would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/win32/window/dpi.h"
#include "platform/win32/window/form_window.h"
#include "platform/win32/win32_platform.h"
#include "win32_test_support.h"
#include "window/main_window_design.h"

namespace pulsator::win32 {
namespace {

constexpr UINT kDpiChanged = 0x02E0;

struct Child {
  HWND hwnd;
  RECT rect;  // in the top-level window's client area
};

std::vector<Child> Children(HWND top) {
  std::vector<Child> out;
  for (HWND child = GetWindow(top, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
    out.push_back({child, r});
    // Frames hold controls of their own.
    for (HWND inner = GetWindow(child, GW_CHILD); inner; inner = GetWindow(inner, GW_HWNDNEXT)) {
      RECT ri;
      GetWindowRect(inner, &ri);
      MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&ri), 2);
      out.push_back({inner, ri});
    }
  }
  return out;
}

SIZE ClientSize(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return {r.right, r.bottom};
}

// The size of what is drawn in a picture box: its pixels unlike its corner's.
SIZE DrawnIn(HWND picture) {
  RECT client;
  GetClientRect(picture, &client);
  HDC dc = GetDC(picture);
  HDC memory = CreateCompatibleDC(dc);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // What the window itself paints, not what the screen happens to show.
  SendMessageW(picture, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  RedrawWindow(picture, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  BitBlt(memory, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  GdiFlush();
  auto* px = static_cast<const std::uint32_t*>(bits);
  std::uint32_t back = px[0] & 0xFFFFFF;
  long x0 = client.right, y0 = client.bottom, x1 = -1, y1 = -1;
  for (long y = 0; y < client.bottom; ++y)
    for (long x = 0; x < client.right; ++x)
      if ((px[y * client.right + x] & 0xFFFFFF) != back) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(picture, dc);
  return x1 < x0 ? SIZE{0, 0} : SIZE{x1 - x0 + 1, y1 - y0 + 1};
}

int IconWidth(HWND top, WPARAM which) {
  auto icon = reinterpret_cast<HICON>(SendMessageW(top, WM_GETICON, which, 0));
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

int FontHeight(HWND control) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW log{};
  return font && GetObjectW(font, sizeof(log), &log) ? log.lfHeight : 0;
}

class DpiTest : public ::testing::Test {
 protected:
  DpiTest() : form(BuildMainWindow()) {
    form->SetVisible(true);
    platform.OpenWindow(*form);
    view = platform.WindowOf(*form);
    top = view->Handle();
    testing::PumpUntil(platform, [] { return false; }, 300);
  }
  ~DpiTest() override { platform.CloseWindow(*form); }

  // What Windows does when the window reaches a monitor of `dpi`.
  RECT MoveToMonitorOf(int dpi, int from_dpi) {
    RECT now;
    GetWindowRect(top, &now);
    RECT suggested{now.left + 10, now.top + 10, now.left + 10 + MulDiv(now.right - now.left, dpi, from_dpi),
                   now.top + 10 + MulDiv(now.bottom - now.top, dpi, from_dpi)};
    SendMessageW(top, kDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    testing::PumpUntil(platform, [] { return false; }, 300);
    return suggested;
  }

  Win32Platform platform;
  std::unique_ptr<Form> form;
  Win32FormWindow* view = nullptr;
  HWND top = nullptr;
};

TEST_F(DpiTest, AMoveToAMonitorOfAnotherDpiScalesTheWholeWindowAndBack) {
  const int base = SystemDpi();
  ASSERT_EQ(base, 96) << "the test prefix runs at 96 dpi";
  const SIZE client = ClientSize(top);
  EXPECT_EQ(client.cx, 567);
  EXPECT_EQ(client.cy, 346);
  const std::vector<Child> before = Children(top);
  ASSERT_GE(before.size(), 10u);
  std::vector<HWND> pictures;
  for (const Child& c : before)
    if (testing::ClassOf(c.hwnd) == L"PulsatorPicture" && IsWindowVisible(c.hwnd)) pictures.push_back(c.hwnd);
  ASSERT_EQ(pictures.size(), 2u);
  const SIZE drawn = DrawnIn(pictures[0]);
  ASSERT_GT(drawn.cx, 50);
  const int font = FontHeight(before.front().hwnd);
  const int small_icon = IconWidth(top, ICON_SMALL), big_icon = IconWidth(top, ICON_BIG);
  EXPECT_EQ(small_icon, SystemMetricAt(SM_CXSMICON, 96));
  EXPECT_EQ(big_icon, SystemMetricAt(SM_CXICON, 96));

  // (The test screen is 1024 x 768: at 192 dpi the window would not fit.)
  for (int dpi : {144, 120}) {
    SCOPED_TRACE(dpi);
    const double scale = dpi / 96.0;
    RECT suggested = MoveToMonitorOf(dpi, 96);
    RECT now;
    GetWindowRect(top, &now);
    EXPECT_TRUE(EqualRect(&now, &suggested)) << "the window takes the suggested rectangle";
    // The layout: every child at its place and size times the scale.
    std::vector<Child> after = Children(top);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      const RECT &a = before[i].rect, &b = after[i].rect;
      EXPECT_NEAR(b.left, a.left * scale, 2) << i;
      EXPECT_NEAR(b.top, a.top * scale, 2) << i;
      EXPECT_NEAR(b.right - b.left, (a.right - a.left) * scale, 2) << i;
      // A combo box's height follows its font, as the system sets it.
      if (testing::ClassOf(after[i].hwnd) != L"ComboBox") {
        EXPECT_NEAR(b.bottom - b.top, (a.bottom - a.top) * scale, 2) << i;
      }
    }
    EXPECT_NEAR(FontHeight(after.front().hwnd), font * scale, 1) << "the lettering";
    const SIZE big = DrawnIn(pictures[0]);
    EXPECT_NEAR(big.cx, drawn.cx * scale, 3) << "the mouse drawn at the scale";
    EXPECT_NEAR(big.cy, drawn.cy * scale, 3);
    EXPECT_EQ(IconWidth(top, ICON_SMALL), SystemMetricAt(SM_CXSMICON, dpi));
    EXPECT_EQ(IconWidth(top, ICON_BIG), SystemMetricAt(SM_CXICON, dpi));

    // And back to the first monitor: exactly as before.
    MoveToMonitorOf(96, dpi);
    SIZE back = ClientSize(top);
    EXPECT_EQ(back.cx, client.cx);
    EXPECT_EQ(back.cy, client.cy);
    after = Children(top);
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_TRUE(EqualRect(&after[i].rect, &before[i].rect)) << i;
    EXPECT_EQ(DrawnIn(pictures[0]).cx, drawn.cx);
    EXPECT_EQ(FontHeight(after.front().hwnd), font);
    EXPECT_EQ(IconWidth(top, ICON_SMALL), small_icon);
  }
}

}  // namespace
}  // namespace pulsator::win32
