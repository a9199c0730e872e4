// Where the process looks for the DLLs it loads after its start.
#pragma once

#include "platform/win32/windows_api.h"

namespace pulsator::win32 {

// kernel32's SetDefaultDllDirectories.
using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);

// SetDefaultDllDirectories, looked up by name: null on a Windows 7 without
// its update KB2533623, where an import of it would keep the program from
// starting at all.
SetDefaultDllDirectoriesCall FindSetDefaultDllDirectories();

// Limits the search for every DLL loaded from now on to System32 through
// `set_default` (what FindSetDefaultDllDirectories found), so that a DLL
// lying beside the executable (a browser's download folder) is never loaded
// in place of the system's. False where it cannot: no such call, or the
// call failed.
bool LoadDllsOnlyFromSystem32(SetDefaultDllDirectoriesCall set_default);

// What the executables call first thing (the system DLLs that are not known
// DLLs are delay-loaded, at their first use, which comes after it): limits
// the search, or, where this Windows cannot, says so in a message box with
// the caption `title` and returns false, and the executable ends without
// loading anything more.
bool LoadDllsOnlyFromSystem32OrRefuse(SetDefaultDllDirectoriesCall set_default, const wchar_t* title);

// The refusal's message.
inline constexpr const wchar_t* kUnsafeDllSearchMessage =
    L"This Windows cannot keep programs from loading a DLL that lies in their own folder "
    L"in place of the system's, so Pulsator does not run here.\n\n"
    L"Pulsator needs Windows 7 SP1 with the security update KB2533623 (or a later update "
    L"that contains it), or Windows 8 or later. Install the update with Windows Update "
    L"and start Pulsator again.";

}  // namespace pulsator::win32
