// The process's own files: where the executable lies, the checked start of
// another program, the end. Paths go to the system as UTF-16, so a program
// folder named in any script works.
#include <vector>

#include "platform/system_files.h"
#include "platform/win32/files/held_file.h"
#include "platform/win32/processes.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"

namespace pulsator::win32 {
namespace {

std::wstring ModulePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A full buffer means the path was cut short.
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string Win32Platform::ExecutableDirectory() {
  std::wstring path = ModulePath();
  size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return system::CurrentDirectory();
  std::wstring directory = path.substr(0, slash);
  // A drive root keeps its separator ("C:\").
  if (directory.size() == 2 && directory[1] == L':') directory += L'\\';
  return Narrow(directory);
}

std::string Win32Platform::ExecutableName() {
  std::wstring path = ModulePath();
  size_t slash = path.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of(L'.');
  return Narrow(dot == std::wstring::npos ? name : name.substr(0, dot));
}

std::string Win32Platform::ExecutableFileName() {
  std::wstring path = ModulePath();
  size_t slash = path.find_last_of(L"\\/");
  return Narrow(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

CheckedStart Win32Platform::StartCheckedProgram(const std::string& program_file,
                                                const std::string& command_line,
                                                const std::string& working_directory,
                                                const AcceptProgram& accept) {
  // Held from the check to the start, so that no one can change or replace
  // it in between; the system is told the file itself, never left to search.
  HeldFile program(FullPath(Widen(program_file)), false);
  if (!accept(program.Sha256())) return CheckedStart::Refused;
  if (!program.IsOpen()) return CheckedStart::NotStarted;
  return StartProcessIn(Widen(command_line), program.Path(), Widen(working_directory))
             ? CheckedStart::Started
             : CheckedStart::NotStarted;
}

void Win32Platform::EndProcess() { ExitProcess(0); }

}  // namespace pulsator::win32
