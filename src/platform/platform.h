// The services the tool's logic asks of the operating system. Declared once
// here; each back end (fake, x11, win32) implements all of it. No OS header is
// included above src/platform/.
#pragma once

#include <cstdint>
#include <string>

#include "platform/controls.h"

namespace pulsator {

// Synthetic mouse-button events, with the Windows mouse_event flag values.
enum MouseFlags : std::uint32_t {
  kLeftDown = 0x0002,
  kLeftUp = 0x0004,
  kRightDown = 0x0008,
  kRightUp = 0x0010,
};

// Message-box icons, with the Windows MB_ICON* values.
enum class MessageIcon { None = 0, Critical = 16, Information = 64 };

// Hot-key modifier flags, with the Windows MOD_* values.
enum HotKeyModifiers : std::uint8_t { kModAlt = 1, kModControl = 2, kModShift = 4 };

using WindowHandle = std::uintptr_t;
using WndProc = std::intptr_t (*)(WindowHandle, std::uint32_t message, std::uintptr_t wparam,
                                  std::intptr_t lparam);
constexpr std::uint32_t kWmHotKey = 0x0312;

// Thrown by a scripted platform's EndProcess so tests can watch the end;
// real platforms end the process instead.
struct ProcessEnded {};

class Platform : public TimerService {
 public:
  // --- Input and feedback ---------------------------------------------------
  // One synthetic mouse-button event at the current cursor position.
  virtual void MouseEvent(std::uint32_t flags) = 0;
  // The system's default beep.
  virtual void Beep() = 0;
  // A modal message box with an OK button; returns when it is closed.
  virtual void MessageBox(const std::string& text, const std::string& title,
                          MessageIcon icon) = 0;

  // --- Message loop -----------------------------------------------------------
  // Lets the pending window messages (timer ticks, hot keys, input) run once.
  virtual void DoEvents() = 0;
  // While raised, the thread of the message loop runs ahead of ordinary
  // programs where the system allows it, so that its ticks keep time on a busy
  // machine (a game using every core). Where the system refuses, nothing
  // changes. Lowering always returns the thread to normal.
  virtual void SetTickPriority(bool raised) = 0;

  // --- Windows ----------------------------------------------------------------
  // Makes a window for a form of the model (shown or hidden as the form says).
  virtual WindowHandle CreateWindowFor(Form& form) = 0;
  virtual void DestroyWindow(WindowHandle window) = 0;

  // --- Hot keys and the hot-key window's message procedure ---------------------
  // Replaces the window's message procedure, returning the one before.
  virtual WndProc SetWindowProc(WindowHandle window, WndProc proc) = 0;
  virtual std::intptr_t CallWindowProc(WndProc proc, WindowHandle window, std::uint32_t message,
                                       std::uintptr_t wparam, std::intptr_t lparam) = 0;
  // A system-wide hot key (modifier flags, Windows virtual-key code) whose
  // presses arrive as kWmHotKey with `id` in wparam. False: it is taken.
  virtual bool RegisterHotKey(WindowHandle window, int id, std::uint8_t modifiers,
                              std::uint32_t key_code) = 0;
  virtual void UnregisterHotKey(WindowHandle window, int id) = 0;

  // --- Profile strings (the settings file) -------------------------------------
  // The value of key in section, at most 149 characters; empty when missing.
  virtual std::string GetProfileString(const std::string& section, const std::string& key,
                                       const std::string& path) = 0;
  // Replaces the key's line or adds it at the end of its section; false when
  // the file could not be written (it then keeps its old content).
  virtual bool WriteProfileString(const std::string& section, const std::string& key,
                                  const std::string& value, const std::string& path) = 0;

  // --- Process and files --------------------------------------------------------
  virtual std::string ExecutableDirectory() = 0;
  virtual std::string ExecutableName() = 0;  // file name without extension
  virtual std::string CurrentDirectory() = 0;
  // Relative names are taken from the current directory.
  virtual bool FileExists(const std::string& path) = 0;
  // Creates the file, or empties an existing one.
  virtual bool CreateEmptyFile(const std::string& path) = 0;
  // Starts a program from a command line (program name, then its arguments)
  // in a normal, focused window, without waiting for it.
  virtual bool StartProcess(const std::string& command_line) = 0;
  // Ends the process at once; nothing is unwound.
  [[noreturn]] virtual void EndProcess() = 0;

  // --- Download -------------------------------------------------------------------
  // Blocking download of one address into one file; the file is absent after
  // a failure.
  virtual bool DownloadToFile(const std::string& url, const std::string& file) = 0;

  // --- Single instance -------------------------------------------------------------
  // True when another copy of this program runs (identified by app_title).
  virtual bool PreviousInstanceRunning(const std::string& app_title) = 0;
  // Restores the running copy's window and brings it to the front.
  virtual void ActivatePreviousInstance(const std::string& app_title) = 0;
};

}  // namespace pulsator
