// Helpers of the Windows back-end tests: waiting on the real message loop
// without timing anything, finding this thread's message box, and reading
// back what the screen shows of a window.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"

namespace pulsator::win32::testing {

// Runs the platform's pending events until `done` holds; false when it did
// not hold within the time-out (a generous guard against a hang, not a
// measure of speed).
inline bool PumpUntil(Win32Platform& platform, const std::function<bool()>& done,
                      DWORD timeout_ms = 10000) {
  ULONGLONG until = GetTickCount64() + timeout_ms;
  for (;;) {
    platform.ProcessPendingEvents();
    if (done()) return true;
    if (GetTickCount64() > until) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

inline std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

// The visible message box of this thread, or null.
inline HWND OpenMessageBox() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM result) -> BOOL {
        if (ClassOf(hwnd) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
        *reinterpret_cast<HWND*>(result) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The icon a message box shows, or null for none.
inline HICON IconOf(HWND box) {
  HICON icon = nullptr;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM result) -> BOOL {
        if (_wcsicmp(ClassOf(child).c_str(), L"Static") != 0 ||
            (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
          return TRUE;
        *reinterpret_cast<HICON*>(result) =
            reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&icon));
  return icon;
}

inline std::wstring TextOf(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}


// What the screen shows of a window's client area.
class Screenshot {
 public:
  explicit Screenshot(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    origin_ = {0, 0};
    ClientToScreen(hwnd, &origin_);
    width_ = client.right;
    height_ = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width_, height_, screen, origin_.x, origin_.y, SRCCOPY);
    GdiFlush();
    pixels_.assign(static_cast<const std::uint32_t*>(bits),
                   static_cast<const std::uint32_t*>(bits) + width_ * height_);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  // 0x00RRGGBB at a point of the screen.
  std::uint32_t At(int screen_x, int screen_y) const {
    int x = screen_x - origin_.x, y = screen_y - origin_.y;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFF000000;
    return pixels_[static_cast<size_t>(y * width_ + x)] & 0xFFFFFF;
  }
  // 0x00RRGGBB at a point of the window's client area.
  std::uint32_t AtClient(int x, int y) const { return At(origin_.x + x, origin_.y + y); }
  // Written as a .bmp to look at.
  void Save(const std::string& path) const {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width_;
    header.biHeight = -height_;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels_.size() * 4);
    std::fwrite(&file, sizeof(file), 1, out);
    std::fwrite(&header, sizeof(header), 1, out);
    // Opaque: GDI leaves the fourth byte as it finds it, and viewers read it as alpha.
    for (std::uint32_t pixel : pixels_) {
      pixel |= 0xFF000000u;
      std::fwrite(&pixel, 4, 1, out);
    }
    std::fclose(out);
  }

 private:
  POINT origin_{};
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace pulsator::win32::testing
