// The Windows program: the platform, the application loaded on it, and the
// message loop that runs everything after.
#include "platform/win32/windows_api.h"

#include "platform/win32/win32_platform.h"
#include "window/application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  pulsator::win32::Win32Platform platform;
  pulsator::Application app(platform);
  app.Start();
  return platform.RunMessageLoop();
}
