// The Windows program: the platform, the main window started on it, and the
// message loop that runs everything after.
#include "platform/win32/windows_api.h"

#include "core/product.h"
#include "platform/platform_services.h"
#include "platform/system_files.h"
#include "platform/system_signatures.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/input/win32_pointer_input.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"
#include "window/main_window.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (!pulsator::win32::LoadDllsOnlyFromSystem32OrRefuse(pulsator::win32::FindSetDefaultDllDirectories(),
                                                         pulsator::win32::Widen(pulsator::kAppTitle).c_str()))
    return 1;
  pulsator::win32::Win32Platform platform;
  pulsator::win32::Win32PointerInput pointer;
  pulsator::system::SystemFiles files;
  pulsator::system::SystemSignatures signatures;
  pulsator::PlatformServices services{pointer, platform, platform, platform, platform, platform,
                                      files,   platform, platform, platform, signatures};
  pulsator::MainWindow program(services);
  program.Start();
  return platform.RunMessageLoop();
}
