// Where the process looks for the DLLs it loads after its start.
#pragma once

namespace pulsator::win32 {

// Limits the search for every DLL loaded from now on to System32, so that a
// DLL lying beside the executable (a browser's download folder) is never
// loaded in place of the system's. The executables call it first thing:
// the system DLLs that are not known DLLs are delay-loaded, at their first
// use, which comes after it.
void LoadDllsOnlyFromSystem32();

}  // namespace pulsator::win32
