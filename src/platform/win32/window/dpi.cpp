#include "platform/win32/window/dpi.h"

namespace pulsator::win32 {
namespace {

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, which the SDK only declares
// for Windows 10 builds.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));

template <typename Function>
Function User32(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                : nullptr;
}

}  // namespace

void DeclareDpiAwareness() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  static const auto set_context = User32<SetContext>("SetProcessDpiAwarenessContext");
  if (set_context && set_context(kPerMonitorAwareV2)) return;
  // Refused once the manifest has declared it (access denied): nothing to do.
  if (set_context && GetLastError() == ERROR_ACCESS_DENIED) return;
  SetProcessDPIAware();
}

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int DpiOfWindow(HWND hwnd) {
  using GetDpi = UINT(WINAPI*)(HWND);
  static const auto get_dpi = User32<GetDpi>("GetDpiForWindow");
  UINT dpi = get_dpi && hwnd ? get_dpi(hwnd) : 0;
  return dpi > 0 ? static_cast<int>(dpi) : SystemDpi();
}

RECT FrameAroundClient(int client_width, int client_height, DWORD style, DWORD ex_style, int dpi) {
  using Adjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = User32<Adjust>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, client_width, client_height};
  if (!adjust || !adjust(&frame, style, FALSE, ex_style, static_cast<UINT>(dpi)))
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  return frame;
}

int SystemMetricAt(int index, int dpi) {
  using Metric = int(WINAPI*)(int, UINT);
  static const auto metric = User32<Metric>("GetSystemMetricsForDpi");
  if (metric) return metric(index, static_cast<UINT>(dpi));
  return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

}  // namespace pulsator::win32
