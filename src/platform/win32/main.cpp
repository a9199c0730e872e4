// The Windows program: the platform, the main window started on it, and the
// message loop that runs everything after.
#include "platform/win32/windows_api.h"

#include "platform/win32/dll_search.h"
#include "platform/win32/win32_platform.h"
#include "window/main_window.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  pulsator::win32::LoadDllsOnlyFromSystem32();
  pulsator::win32::Win32Platform platform;
  pulsator::MainWindow program(platform);
  program.Start();
  return platform.RunMessageLoop();
}
