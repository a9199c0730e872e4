#include "platform/win32/updater/progress_window.h"

#include "platform/win32/windows_api.h"

#include <commctrl.h>

#include <atomic>
#include <thread>

namespace pulsator::win32 {
namespace {

constexpr UINT kProgressMessage = WM_APP + 1;  // WPARAM: per mille, or -1 while unknown
constexpr UINT kDoneMessage = WM_APP + 2;
constexpr int kCancelId = IDCANCEL;
constexpr wchar_t kClass[] = L"PulsatorUpdateProgress";

struct State {
  std::atomic<bool> cancel{false};
  HWND bar = nullptr;
  HWND button = nullptr;
  HWND label = nullptr;
  bool done = false;
  bool marquee = false;
};

void AskToCancel(State& state) {
  state.cancel = true;
  EnableWindow(state.button, FALSE);
  SetWindowTextW(state.label, L"Cancelling\u2026");
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_COMMAND:
      if (state && LOWORD(wparam) == kCancelId) AskToCancel(*state);
      return 0;
    case WM_CLOSE:  // the title bar's close button cancels as well
      if (state) AskToCancel(*state);
      return 0;
    case kProgressMessage:
      if (!state) return 0;
      if (static_cast<int>(wparam) < 0) {
        if (!state->marquee) {
          SetWindowLongPtrW(state->bar, GWL_STYLE, GetWindowLongPtrW(state->bar, GWL_STYLE) | PBS_MARQUEE);
          SendMessageW(state->bar, PBM_SETMARQUEE, TRUE, 30);
          state->marquee = true;
        }
      } else {
        if (state->marquee) {
          SendMessageW(state->bar, PBM_SETMARQUEE, FALSE, 0);
          SetWindowLongPtrW(state->bar, GWL_STYLE, GetWindowLongPtrW(state->bar, GWL_STYLE) & ~PBS_MARQUEE);
          state->marquee = false;
        }
        SendMessageW(state->bar, PBM_SETPOS, wparam, 0);
      }
      return 0;
    case kDoneMessage:
      if (state) state->done = true;
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND Child(const wchar_t* type, const wchar_t* text, DWORD style, int x, int y, int w, int h, HWND parent,
           int id, HFONT font) {
  HWND child = CreateWindowExW(0, type, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                               nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return child;
}

}  // namespace

FetchResult RunWithProgress(const std::wstring& title, const std::wstring& text,
                            const std::function<FetchResult(const FetchControl&)>& transfer) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &Procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);  // fails harmlessly when it is registered already

  State state;
  RECT frame{0, 0, 380, 110};
  DWORD style = WS_CAPTION | WS_SYSMENU;
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  HWND window = CreateWindowExW(0, kClass, title.c_str(), style,
                                (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr, nullptr,
                                instance, nullptr);
  auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (window) {
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    state.label = Child(L"STATIC", text.c_str(), SS_LEFT | SS_ENDELLIPSIS, 12, 12, 356, 18, window, 0, font);
    state.bar = Child(PROGRESS_CLASSW, L"", 0, 12, 38, 356, 18, window, 0, font);
    SendMessageW(state.bar, PBM_SETRANGE32, 0, 1000);
    state.button = Child(L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 288, 70, 80, 26, window, kCancelId,
                         font);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    UpdateWindow(window);
  }

  FetchResult result;
  std::thread worker([&] {
    FetchControl control;
    control.cancel = &state.cancel;
    control.progress = [&](std::uint64_t received, std::uint64_t total) {
      WPARAM value = total ? static_cast<WPARAM>(received * 1000 / total) : static_cast<WPARAM>(-1);
      if (window) PostMessageW(window, kProgressMessage, value, 0);
    };
    result = transfer(control);
    if (window) PostMessageW(window, kDoneMessage, 0, 0);
  });
  if (window) {
    MSG message;
    while (!state.done && GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (IsDialogMessageW(window, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  worker.join();
  if (window) DestroyWindow(window);
  return result;
}

}  // namespace pulsator::win32
