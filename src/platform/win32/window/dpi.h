// Dots per inch, per monitor. The program declares itself per-monitor DPI
// aware (version 2) in its manifest; it lays its window out at the DPI of
// the monitor it is on and again when it moves to one of another DPI
// (WM_DPICHANGED). The calls of Windows 10 that this needs are looked up at
// run time: older systems get the system DPI for every window.
#pragma once

#include "platform/win32/windows_api.h"

#include "platform/render_rules.h"

namespace pulsator::win32 {

// Per-monitor (v2) awareness where the system has it, else system-wide
// awareness. Does nothing where the manifest has declared it already.
void DeclareDpiAwareness();
// The screen's DPI for the whole system (the primary monitor's at log-on).
int SystemDpi();
// The DPI the window is drawn at: its monitor's, or the system DPI.
int DpiOfWindow(HWND hwnd);
// The window rectangle around a client area, at a DPI.
RECT FrameAroundClient(int client_width, int client_height, DWORD style, DWORD ex_style, int dpi);
// A system metric (SM_CXICON ...) at a DPI.
int SystemMetricAt(int index, int dpi);
// Pixels at 96 DPI to pixels at `dpi`.
inline int ScaledPixels(int pixels, int dpi) { return render::ScaledPixels(pixels, dpi); }

}  // namespace pulsator::win32
