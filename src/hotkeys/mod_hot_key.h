// The global hot keys: the hidden hot-key window that owns the two
// registrations (id 0 left channel, id 1 right channel), the message hook on
// it, and the dispatch of a hot-key press to the main window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/platform.h"

namespace pulsator {

class ModHotKey {
 public:
  explicit ModHotKey(Platform& platform);
  ~ModHotKey();
  ModHotKey(const ModHotKey&) = delete;
  ModHotKey& operator=(const ModHotKey&) = delete;

  // Where a press goes: the main window's StartAction (false left, true right).
  std::function<void(const bool& RightButton)> StartAction;

  void RegisterHotkeys(const bool& LeftOn, const std::uint8_t& LeftKey,
                       const std::uint8_t& LeftModifiers, const bool& RightOn,
                       const std::uint8_t& RightKey, const std::uint8_t& RightModifiers);
  void UnregisterHotkeys();
  static std::intptr_t HotkeyWndProc(WindowHandle hwnd, std::uint32_t uMsg, std::uintptr_t wParam,
                                     std::intptr_t lParam);
  void HotkeyPressed(std::uint8_t id);

  // The hot-key window, created (hidden) on first use.
  WindowHandle HotkeyWindow();
  Form* frmTempHotkey() { return form_.get(); }
  // The hot-key window's unload: releases the keys and destroys the window.
  void frmTempHotkey_Unload();

  bool HotkeysRegistered = false;
  WndProc PrevWndProc = nullptr;

 private:
  Platform& platform_;
  std::unique_ptr<Form> form_;
  WindowHandle window_ = 0;
  bool hook_installed_ = false;
};

}  // namespace pulsator
