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
// The program to run: the open file `fd` when there is one (what was checked
// through it is what runs), else the file at `path`. Never looked for along
// PATH.
struct ProgramToRun {
  int fd = -1;
  std::string path;
};
// Runs the program with `words` as its arguments (the first one its name) in
// `working_directory` (empty: ours), without waiting for it. The child does
// not keep the real-time CPU limit of the tool's clicking thread. False when
// it could not be started.
bool Spawn(const ProgramToRun& program, std::vector<std::string> words,
           const std::string& working_directory);
// `name` as a path: a name without a leading slash lies in
// `working_directory` (empty: ours).
std::string ProgramBeside(const std::string& name, const std::string& working_directory);
// The program `name` as the shell finds it along PATH (absolute folders
// only), for the system's own tools; empty when there is none.
std::string FindSystemTool(const std::string& name);
// Starts the program in `file` (a path, or a name in `working_directory`)
// without arguments and without waiting for it; its name may hold blanks.
bool StartProgramFile(const std::string& file, const std::string& working_directory);

}  // namespace pulsator::posix
