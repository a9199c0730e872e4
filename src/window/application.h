// The whole program on one platform: the hot-key module and the main window,
// loaded as at a program start. A back end's main creates one, calls Start,
// then runs its message loop.
#pragma once

#include <memory>

#include "hotkeys/mod_hot_key.h"
#include "platform/platform.h"
#include "window/form1.h"

namespace pulsator {

class Application {
 public:
  explicit Application(Platform& platform);
  ~Application();
  // Loads the main window (which may end the process when another copy runs)
  // and shows it.
  void Start();
  Form1& MainForm() { return *form1_; }
  ModHotKey& HotKeys() { return *hotkeys_; }

 private:
  Platform& platform_;
  std::unique_ptr<ModHotKey> hotkeys_;
  std::unique_ptr<Form1> form1_;
  WindowHandle window_ = 0;
};

}  // namespace pulsator
