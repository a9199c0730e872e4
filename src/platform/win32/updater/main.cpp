// The updater on Windows (Update.exe): started by the program with its
// command line, in the program's folder.
#include "platform/win32/windows_api.h"

#include <string>

#include "platform/system_files.h"
#include "platform/system_signatures.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/text.h"
#include "platform/win32/updater/win32_updater_system.h"
#include "release/release_identity.h"
#include "updater/update_job.h"

namespace {

// The command line after the updater's own name (quoted or not).
std::wstring Arguments() {
  const wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    ++line;
    while (*line && *line != L'"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != L' ' && *line != L'\t') ++line;
  }
  return line;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (!pulsator::win32::LoadDllsOnlyFromSystem32OrRefuse(
          pulsator::win32::FindSetDefaultDllDirectories(),
          pulsator::win32::Widen(pulsator::updater::kUpdaterTitle).c_str()))
    return 1;
  pulsator::win32::Win32UpdaterSystem system;
  // The same file services and signatures as the program's.
  pulsator::system::SystemFiles files;
  pulsator::system::SystemSignatures signatures;
  return pulsator::updater::RunUpdateJob({system, files, signatures}, pulsator::ThisRelease(),
                                         pulsator::win32::Narrow(Arguments()));
}
