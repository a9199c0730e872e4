#include "platform/linux/posix/posix_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// A cap a child would not want: the tool lowers its own real-time CPU limit
// for its clicking thread, and an ordinary process must not die at it. As
// far as the system lets an unprivileged process, the child starts without
// it (the hard limit, once lowered, stays).
void LiftRealtimeTimeLimit() {
  rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
  if (setrlimit(RLIMIT_RTTIME, &limit) == 0 || getrlimit(RLIMIT_RTTIME, &limit) != 0) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_RTTIME, &limit);
}

// Only async-signal-safe calls between fork and exec: the tool has threads.
[[noreturn]] void RunChild(int program_fd, const char* program_path, char* const argv[],
                           const char* working_directory, int report_fd) {
  if (working_directory && chdir(working_directory) != 0) {
    int error = errno;
    (void)!write(report_fd, &error, sizeof error);
    _exit(127);
  }
  LiftRealtimeTimeLimit();
  // A script's interpreter reads the script through /dev/fd: the descriptor
  // stays open across the exec.
  if (program_fd < 0)
    execve(program_path, argv, environ);
  else if (fcntl(program_fd, F_SETFD, 0) == 0)
    fexecve(program_fd, argv, environ);
  int error = errno;
  (void)!write(report_fd, &error, sizeof error);
  _exit(127);
}

}  // namespace

bool Spawn(const ProgramToRun& program, std::vector<std::string> words,
           const std::string& working_directory) {
  if (words.empty() || (program.fd < 0 && program.path.empty())) return false;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The child tells through the pipe why its exec failed; a successful exec
  // closes it unwritten.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t pid = fork();
  if (pid == 0)
    RunChild(program.fd, program.path.c_str(), argv.data(),
             working_directory.empty() ? nullptr : working_directory.c_str(), report[1]);
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return false;
  }
  int error = 0;
  ssize_t got = 0;
  do got = read(report[0], &error, sizeof error);
  while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == 0) return true;  // running; not waited for, init reaps it once we have ended
  waitpid(pid, nullptr, 0);
  return false;
}

std::string ProgramBeside(const std::string& name, const std::string& working_directory) {
  if (name.empty() || name.front() == '/') return name;
  return (working_directory.empty() ? CurrentDirectory() : working_directory) + "/" + name;
}

std::string FindSystemTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    start = end + 1;
    // An empty or relative entry would be the working directory.
    if (folder.empty() || folder.front() != '/') continue;
    std::string candidate = folder + "/" + name;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

bool StartProgramFile(const std::string& file, const std::string& working_directory) {
  if (file.empty()) return false;
  return Spawn({-1, ProgramBeside(file, working_directory)}, {file}, working_directory);
}

}  // namespace pulsator::posix
