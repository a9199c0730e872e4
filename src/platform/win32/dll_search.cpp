#include "platform/win32/dll_search.h"

#include <string>

namespace pulsator::win32 {

SetDefaultDllDirectoriesCall FindSetDefaultDllDirectories() {
  FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  return reinterpret_cast<SetDefaultDllDirectoriesCall>(reinterpret_cast<void*>(found));
}

bool LoadDllsOnlyFromSystem32(SetDefaultDllDirectoriesCall set_default) {
  return set_default && set_default(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

namespace {

// Loads a system DLL from System32 by its full path (its own imports too),
// so that a later load by name finds it loaded and searches no folder.
void LoadFromSystem32(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  std::wstring path = std::wstring(folder, length) + L"\\" + name;
  LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

bool LoadDllsOnlyFromSystem32OrRefuse(SetDefaultDllDirectoriesCall set_default, const wchar_t* title) {
  if (LoadDllsOnlyFromSystem32(set_default)) return true;
  // The box must not itself load a DLL from the executable's folder. Its
  // window, text and buttons are user32's and gdi32's (known DLLs); the
  // theme's DLLs that draw it are taken from System32 first; the current
  // folder leaves the search; and no icon, whose sound would load winmm and
  // the sound drivers it names.
  SetDllDirectoryW(L"");
  LoadFromSystem32(L"uxtheme.dll");
  LoadFromSystem32(L"dwmapi.dll");
  MessageBoxW(nullptr, kUnsafeDllSearchMessage, title, MB_OK | MB_SETFOREGROUND);
  return false;
}

}  // namespace pulsator::win32
