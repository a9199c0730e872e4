#include "platform/win32/processes.h"

#include "platform/win32/windows_api.h"

namespace pulsator::win32 {

bool StartProcessIn(std::wstring command_line, const std::wstring& program,
                    const std::wstring& working_directory) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line: it has a copy of its own.
  if (!CreateProcessW(program.empty() ? nullptr : program.c_str(), command_line.data(), nullptr,
                      nullptr, FALSE, 0, nullptr,
                      working_directory.empty() ? nullptr : working_directory.c_str(), &startup,
                      &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace pulsator::win32
