// The back end's own message-only window. It owns the hot-key registrations,
// so WM_HOTKEY arrives here whatever window has the focus (a held key once,
// also where the system repeats it), and it takes the
// deadline waker's tick messages, which every loop dispatches (ours, a
// message box's, a dragged window's). It takes no input, is never shown
// and lives as long as the platform.
#include "platform/win32/win32_platform.h"
#include "platform/win32/window/window_classes.h"

namespace pulsator::win32 {

void Win32Platform::CreateMessageWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &Win32Platform::MessageProc;
  wc.hInstance = instance;
  wc.lpszClassName = kMessageClass;
  RegisterClassExW(&wc);
  message_window_ = CreateWindowExW(0, kMessageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    instance, this);
}

LRESULT CALLBACK Win32Platform::MessageProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wparam, lparam);
  switch (msg) {
    case WM_HOTKEY: {
      int id = static_cast<int>(wparam);
      // Wine posts WM_HOTKEY for every key-down of a held key, MOD_NOREPEAT
      // or not: a key counts again only once it was released.
      if (self->held_hot_keys_.count(id)) return 0;
      UINT key = HIWORD(lparam);
      if (key && (GetAsyncKeyState(static_cast<int>(key)) & 0x8000)) self->WatchHeldKey(id, key);
      // A copy: the handler may replace itself.
      if (auto on_press = self->on_hot_key_) on_press(id);
      return 0;
    }
    case WM_TIMER:
      if (wparam != kHeldKeyTimer) break;
      self->CheckHeldKeys();
      return 0;
    case kTickMessage:
      self->OnTickMessage();
      return 0;
    case kDownloadMessage:
      if (self->downloads_) self->downloads_->Finished(wparam);
      return 0;
    case WM_CLOSE:
      // Only the platform ends this window: the hot keys depend on it.
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

void Win32Platform::WatchHeldKey(int id, UINT key) {
  held_hot_keys_[id] = key;
  // Polled only while a hot key is held.
  SetTimer(message_window_, kHeldKeyTimer, kHeldKeyPollMs, nullptr);
}

void Win32Platform::CheckHeldKeys() {
  std::erase_if(held_hot_keys_, [](const auto& held) {
    return (GetAsyncKeyState(static_cast<int>(held.second)) & 0x8000) == 0;
  });
  if (held_hot_keys_.empty()) KillTimer(message_window_, kHeldKeyTimer);
}

void Win32Platform::SetPressHandler(std::function<void(int id)> on_press) {
  on_hot_key_ = std::move(on_press);
}

HotKeyResult Win32Platform::Register(int id, std::uint8_t modifiers, VirtualKey key) {
  // An id holds one key; the system would keep both (Windows) or move the
  // id to the new key (Wine).
  if (hot_key_ids_.count(id)) return HotKeyResult::Taken;
  // A flag no modifier key gives: no combination, rather than a wider one
  // without it.
  if (modifiers & ~kKnownModifiers) return HotKeyResult::NotAvailable;
  // A held key is one press, not one every repeat.
  UINT flags = (modifiers & (MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN)) | MOD_NOREPEAT;
  // ERROR_HOTKEY_ALREADY_REGISTERED is the usual failure; whatever the
  // reason, the combination does not work for us.
  if (!::RegisterHotKey(message_window_, id, flags, CodeOf(key))) return HotKeyResult::Taken;
  hot_key_ids_.insert(id);
  return HotKeyResult::Registered;
}

void Win32Platform::Unregister(int id) {
  if (hot_key_ids_.erase(id)) ::UnregisterHotKey(message_window_, id);
  if (held_hot_keys_.erase(id) && held_hot_keys_.empty()) KillTimer(message_window_, kHeldKeyTimer);
}

}  // namespace pulsator::win32
