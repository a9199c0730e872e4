#include "platform/x11/posix_process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace pulsator::posix {

std::string ExecutablePath() {
  std::error_code ec;
  auto path = std::filesystem::canonical("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
}

std::string ExecutableDirectory() {
  std::string dir = std::filesystem::path(ExecutablePath()).parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string ExecutableName() {
  return std::filesystem::path(ExecutablePath()).stem().string();
}

std::string ExecutableFileName() {
  return std::filesystem::path(ExecutablePath()).filename().string();
}

std::string CurrentDirectory() {
  std::error_code ec;
  auto dir = std::filesystem::current_path(ec);
  return ec ? std::string() : dir.string();
}

std::vector<std::string> SplitCommandLine(const std::string& command_line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : command_line) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

namespace {

// Runs argv[0]'s program (`program` names where it is) in the directory.
bool Spawn(const std::string& program, std::vector<std::string> words,
           const std::string& working_directory) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  bool ok = working_directory.empty() ||
            posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str()) == 0;
  pid_t pid = 0;
  // The child is not waited for; SIGCHLD is left at its default, so it is
  // reaped by init once this process has ended.
  ok = ok && posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return ok;
}

// A bare name found in the working directory runs from there.
std::string ProgramPath(const std::string& name, const std::string& working_directory) {
  if (name.find('/') != std::string::npos) return name;
  std::string beside = (working_directory.empty() ? "." : working_directory) + "/" + name;
  return access(beside.c_str(), X_OK) == 0 ? "./" + name : name;
}

}  // namespace

bool StartProcess(const std::string& command_line, const std::string& working_directory) {
  std::vector<std::string> words = SplitCommandLine(command_line);
  if (words.empty()) return false;
  return Spawn(ProgramPath(words.front(), working_directory), words, working_directory);
}

bool StartProgramFile(const std::string& file, const std::string& working_directory) {
  if (file.empty()) return false;
  std::string program = file.find('/') == std::string::npos ? "./" + file : file;
  return Spawn(program, {file}, working_directory);
}

}  // namespace pulsator::posix
