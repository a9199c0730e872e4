#include "platform/linux/posix/command_line.h"

#include <cstdio>
#include <filesystem>

namespace pulsator::posix {
namespace {

std::string Usage(const std::string& program) { return "Usage: " + program + " [--help | --version]\n"; }

std::string Help(const std::string& program) {
  return Usage(program) +
         "\n"
         "Clicks the left and/or the right mouse button for you at an interval,\n"
         "started and stopped by a global hot key. Everything is set in the window.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the version and exit\n"
         "      --x11      on a Wayland desktop, keep hot keys and clicks on X11\n"
         "                 (XWayland) rather than the desktop's portals\n"
         "\n"
         "On a Wayland desktop hot keys and clicks go through the desktop's portals\n"
         "where it offers them (KDE Plasma, GNOME 48: any window in front), else on\n"
         "sway through its own protocols, else through XWayland: hot keys only while\n"
         "an X11 window has the focus, clicks into X11 windows only. A start whose\n"
         "hot keys or clicks do not reach every window says so on standard error.\n"
         "\n"
         "Settings are kept in " + program + ".ini beside the program; the installed\n"
         "program keeps them in $XDG_CONFIG_HOME/pulsator/ (~/.config/pulsator/).\n";
}

}  // namespace

std::optional<CommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& args,
                                                   const std::string& program,
                                                   const std::string& version) {
  if (args.empty()) return std::nullopt;
  const std::string& first = args.front();
  // The start-up reads it (input_paths.h); the rest is answered as usual.
  if (first == "--x11") return AnswerCommandLine({args.begin() + 1, args.end()}, program, version);
  if (first == "--help" || first == "-h") return CommandLineAnswer{0, Help(program), ""};
  if (first == "--version" || first == "-V")
    return CommandLineAnswer{0, version + "\n", ""};
  std::string what = first.rfind('-', 0) == 0 ? "unknown option '" + first + "'"
                                              : "unexpected argument '" + first + "'";
  return CommandLineAnswer{2, "", program + ": " + what + "\n" + Usage(program) +
                                      "Try '" + program + " --help' for more.\n"};
}

std::optional<int> HandleCommandLine(int argc, char** argv, const std::string& version) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "pulsator";
  std::optional<CommandLineAnswer> answer = AnswerCommandLine(args, program, version);
  if (!answer) return std::nullopt;
  std::fputs(answer->out.c_str(), stdout);
  std::fputs(answer->err.c_str(), stderr);
  // A full disk or a closed pipe must not pass for a shown answer.
  if (std::fflush(stdout) != 0 && answer->exit_code == 0) return 1;
  return answer->exit_code;
}

}  // namespace pulsator::posix
