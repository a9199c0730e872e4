#include "window/application.h"

namespace pulsator {

Application::Application(Platform& platform) : platform_(platform) {
  hotkeys_ = std::make_unique<ModHotKey>(platform);
  form1_ = std::make_unique<Form1>(platform, *hotkeys_);
  hotkeys_->StartAction = [this](const bool& right) { form1_->StartAction(right); };
}

Application::~Application() {
  if (window_) platform_.DestroyWindow(window_);
}

void Application::Start() {
  // The window exists (hidden) before the load runs, so that a start
  // minimized can show it; the load may end the process for a second copy.
  form1_->Window().SetVisible(false);
  window_ = platform_.CreateWindowFor(form1_->Window());
  form1_->Form_Load();
  form1_->Window().SetVisible(true);
}

}  // namespace pulsator
