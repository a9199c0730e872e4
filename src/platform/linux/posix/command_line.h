// The Linux program's command line. The program takes no options of its own
// beyond asking for help or its version; these are answered before the
// toolkit starts, so they work without a display.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pulsator::posix {

struct CommandLineAnswer {
  int exit_code;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

// What the arguments (without the program's name) ask for: nothing (start
// the program), help or the version (exit 0), or an error (usage on
// standard error, exit 2). `program` names the program in the usage;
// `version` is the line --version prints.
std::optional<CommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& args,
                                                   const std::string& program,
                                                   const std::string& version);

// Prints the answer, if any, and gives its exit code.
std::optional<int> HandleCommandLine(int argc, char** argv, const std::string& version);

}  // namespace pulsator::posix
