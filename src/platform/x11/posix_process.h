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
std::string CurrentDirectory();

// A command line as an unquoted Windows command line is taken: words
// separated by blanks and tabs, the first one the program.
std::vector<std::string> SplitCommandLine(const std::string& command_line);
// Starts the program without waiting for it. A program name without a slash
// is looked for in the current directory first, then along PATH.
bool StartProcess(const std::string& command_line);

}  // namespace pulsator::posix
