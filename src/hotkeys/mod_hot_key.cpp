#include "hotkeys/mod_hot_key.h"

#include <exception>
#include <string>

#include "window/form_design.h"
#include "window/product.h"

namespace pulsator {
namespace {

// The window procedure is a plain function; it reaches the module through
// this pointer to the one live instance.
ModHotKey* g_live = nullptr;

const std::string kAlreadyLoaded = "Hotkey already loaded.. Error?";
const std::string kRegisterError =
    std::string("Error registering Hotkey!") + "\r" + "Have you started the program twice?";

}  // namespace

ModHotKey::ModHotKey(Platform& platform) : platform_(platform) { g_live = this; }

ModHotKey::~ModHotKey() {
  try {
    frmTempHotkey_Unload();
  } catch (const std::exception&) {
  }
  if (g_live == this) g_live = nullptr;
}

WindowHandle ModHotKey::HotkeyWindow() {
  if (!form_) {
    form_ = BuildHotkeyWindow();
    form_->Unload = [this] { frmTempHotkey_Unload(); };
  }
  if (!window_) {
    form_->SetVisible(false);
    window_ = platform_.CreateWindowFor(*form_);
  }
  return window_;
}

void ModHotKey::RegisterHotkeys(const bool& LeftOn, const std::uint8_t& LeftKey,
                                const std::uint8_t& LeftModifiers, const bool& RightOn,
                                const std::uint8_t& RightKey, const std::uint8_t& RightModifiers) {
  if (HotkeysRegistered) platform_.MessageBox(kAlreadyLoaded, kAppTitle, MessageIcon::None);
  WindowHandle window = HotkeyWindow();
  if (LeftOn && !platform_.RegisterHotKey(window, 0, LeftModifiers, LeftKey))
    platform_.MessageBox(kRegisterError, kAppTitle, MessageIcon::None);
  if (RightOn && !platform_.RegisterHotKey(window, 1, RightModifiers, RightKey))
    platform_.MessageBox(kRegisterError, kAppTitle, MessageIcon::None);
  HotkeysRegistered = true;
  // Hooked once for the window's life: hooking again would keep the hook
  // itself as the procedure to pass messages on to, and loop for ever.
  if (!hook_installed_) {
    PrevWndProc = platform_.SetWindowProc(window, &ModHotKey::HotkeyWndProc);
    hook_installed_ = true;
  }
  form_->SetVisible(false);
}

void ModHotKey::UnregisterHotkeys() {
  if (!HotkeysRegistered) return;
  for (int id : {0, 1}) {
    try {
      if (window_) platform_.UnregisterHotKey(window_, id);
    } catch (const std::exception&) {
    }
  }
  HotkeysRegistered = false;
}

std::intptr_t ModHotKey::HotkeyWndProc(WindowHandle hwnd, std::uint32_t uMsg,
                                       std::uintptr_t wParam, std::intptr_t lParam) {
  ModHotKey* self = g_live;
  if (!self) return 0;
  if (uMsg == kWmHotKey) {
    self->HotkeyPressed(static_cast<std::uint8_t>(wParam));
    return 1;
  }
  return self->platform_.CallWindowProc(self->PrevWndProc, hwnd, uMsg, wParam, lParam);
}

void ModHotKey::HotkeyPressed(std::uint8_t id) {
  if (!StartAction) return;
  if (id == 0) StartAction(false);
  else if (id == 1) StartAction(true);
}

void ModHotKey::frmTempHotkey_Unload() {
  UnregisterHotkeys();
  if (window_) {
    platform_.DestroyWindow(window_);
    window_ = 0;
  }
  // A new window is hooked afresh.
  hook_installed_ = false;
  PrevWndProc = nullptr;
}

}  // namespace pulsator
