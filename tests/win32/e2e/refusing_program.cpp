// The executables' first step as it goes on a Windows 7 without KB2533623,
// where the lookup of SetDefaultDllDirectories finds nothing: handed no such
// call, it refuses with its message box and the program ends with exit
// code 1 (0 would mean it went on). The end-to-end case runs it from a
// folder full of planted system DLLs, none of which the box may load.
#include "platform/win32/windows_api.h"

#include "platform/win32/dll_search.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return pulsator::win32::LoadDllsOnlyFromSystem32OrRefuse(nullptr, L"Pulsator Autofire") ? 0 : 1;
}
