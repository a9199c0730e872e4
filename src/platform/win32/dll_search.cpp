#include "platform/win32/dll_search.h"

#include "platform/win32/windows_api.h"

namespace pulsator::win32 {

void LoadDllsOnlyFromSystem32() {
  // Asked for by name: Windows 7 has it only with its update KB2533623, and
  // an import of it would keep the program from starting without that.
  using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
  FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  if (found)
    reinterpret_cast<SetDefaultDirectories>(reinterpret_cast<void*>(found))(
        LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace pulsator::win32
