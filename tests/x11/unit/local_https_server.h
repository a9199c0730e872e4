// The tests' https server (tests/support/https/release_server.py) as a child
// of a unit test: a folder served on 127.0.0.1 under a certificate authority
// made for the test and trusted by nothing else, answered as its control
// file says ("unsized", "break", "redirect" ...).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace pulsator::test {

class LocalHttpsServer {
 public:
  // Serves `folder`/root; its authority and keys go to `folder`/ca.
  explicit LocalHttpsServer(const std::filesystem::path& folder) : root_(folder / "root") {
    std::filesystem::create_directories(root_);
    control_ = (folder / "control.json").string();
    SetControl("{}");
    std::string script = PULSATOR_HTTPS_SERVER;
    std::string dir = std::filesystem::path(script).parent_path().string();
    std::string make_ca = "python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); "
                          "from release_server import make_test_ca; print(*make_test_ca(sys.argv[2]))' '" +
                          dir + "' '" + (folder / "ca").string() + "'";
    FILE* made = popen(make_ca.c_str(), "r");
    char ca[1024] = "", cert[1024] = "", key[1024] = "";
    if (!made || std::fscanf(made, "%1023s %1023s %1023s", ca, cert, key) != 3) {
      if (made) pclose(made);
      ADD_FAILURE() << "no test certificate authority could be made";
      return;
    }
    pclose(made);
    ca_file_ = ca;
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execlp("python3", "python3", script.c_str(), "--root", root_.c_str(), "--cert", cert, "--key", key,
             "--control", control_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    int port = 0;
    if (!lines || std::fscanf(lines, "port %d", &port) != 1) ADD_FAILURE() << "the test server did not start";
    // Its request lines are not read: the pipe holds far more than a test asks.
    lines_ = lines;
    base_ = "https://localhost:" + std::to_string(port);
  }
  ~LocalHttpsServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (lines_) std::fclose(lines_);
  }
  LocalHttpsServer(const LocalHttpsServer&) = delete;
  LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

  // The authority to trust for it.
  const std::string& CaFile() const { return ca_file_; }
  std::string Url(const std::string& path) const { return base_ + path; }
  // Puts a file on the server at `path` ("/Update.exe").
  void Serve(const std::string& path, const std::string& content) const {
    std::ofstream(root_ / path.substr(1), std::ios::binary) << content;
  }
  // The control file's JSON, read at every request.
  void SetControl(const std::string& json) const { std::ofstream(control_) << json; }

 private:
  std::filesystem::path root_;
  std::string control_, ca_file_, base_;
  pid_t pid_ = -1;
  FILE* lines_ = nullptr;
};

}  // namespace pulsator::test
