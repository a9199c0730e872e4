// Starting another program, for the program and the updater alike.
#pragma once

#include <string>

namespace pulsator::win32 {

// Starts a program in a normal, focused window without waiting for it. With
// no `program`, the command line's first word names it (looked for beside
// this program, in the working directory, in the system folders, then along
// PATH). It runs in `working_directory` (empty: ours).
bool StartProcessIn(std::wstring command_line, const std::wstring& program,
                    const std::wstring& working_directory);

}  // namespace pulsator::win32
