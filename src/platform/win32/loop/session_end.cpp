// The end of the desktop session (log-off, shut-down, restart): the system
// asks every top-level window first (WM_QUERYENDSESSION) and then tells it
// (WM_ENDSESSION); the process is ended soon after. The hidden application
// window hears it whatever state the main window is in, and the program ends
// its own way, releasing a held button and its hot keys.
#include "platform/win32/win32_platform.h"

namespace pulsator::win32 {

LRESULT CALLBACK Win32Platform::AppWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_QUERYENDSESSION:
      // Nothing to save and nothing to ask: the session may end.
      return TRUE;
    case WM_ENDSESSION:
      if (self && wparam) self->EndOnRequest();
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

void Win32Platform::EndOnRequest() {
  // A second request while the first one runs changes nothing.
  if (!ending_) {
    ending_ = true;
    if (auto on_quit = on_quit_) on_quit();
  }
  Win32Platform::EndProcess();
}

}  // namespace pulsator::win32
