// Process services of a POSIX system.
#pragma once

#include <string>
#include <vector>

namespace pulsator::posix {

// The running executable's real path (links resolved), from /proc/self/exe.
std::string ExecutablePath();
// Its directory, ending in "/", and its file name without the extension.
std::string ExecutableDirectory();
std::string ExecutableName();
// Its file name as it lies in its folder.
std::string ExecutableFileName();
std::string CurrentDirectory();

// A command line as an unquoted Windows command line is taken: words
// separated by blanks and tabs, the first one the program.
std::vector<std::string> SplitCommandLine(const std::string& command_line);
// Starts the program without waiting for it, in `working_directory` (empty:
// ours). A program name without a slash is looked for in that directory
// first, then along PATH.
bool StartProcess(const std::string& command_line, const std::string& working_directory = {});
// Starts the program in `file` (a path, or a name in `working_directory`)
// without arguments and without waiting for it; its name may hold blanks.
bool StartProgramFile(const std::string& file, const std::string& working_directory);

}  // namespace pulsator::posix
