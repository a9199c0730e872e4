// Shared test fixture: the whole program (its main window) on the scripted
// platform, with the program folder and the current folder both a fresh,
// empty temp folder.
//
//   class MyTest : public pulsator::fixture::AppTest {};
//   TEST_F(MyTest, Something) { Start(); ... app->left.key_list ... platform.messages ... }
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/fake/fake_platform.h"
#include "window/main_window.h"

namespace pulsator {

// Readable failure output for the recorded clicks.
inline void PrintTo(const ButtonEvent& e, std::ostream* os) {
  *os << (e.button == MouseButton::Left ? "left " : "right ") << (e.down ? "down" : "up");
}

namespace fixture {

inline constexpr ButtonEvent kLeftDown{MouseButton::Left, true};
inline constexpr ButtonEvent kLeftUp{MouseButton::Left, false};
inline constexpr ButtonEvent kRightDown{MouseButton::Right, true};
inline constexpr ButtonEvent kRightUp{MouseButton::Right, false};

// A new empty folder under the system's temp folder, removed with everything
// in it when the object goes.
class TempDir {
 public:
  TempDir() {
    static std::atomic<unsigned> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("pulsator-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A MainWindow on a FakePlatform. Nothing is loaded until Start().
class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    platform.executable_directory = dir.Path().string();
    platform.current_directory = dir.Path().string();
    app = std::make_unique<MainWindow>(platform.Services());
  }

  // Loads the main window as a program start does. A second instance ends
  // inside: that throws ProcessEnded.
  void Start() { app->Start(); }
  // A fresh program on the same platform and folder, not yet started.
  void Restart() {
    app.reset();
    app = std::make_unique<MainWindow>(platform.Services());
  }

  MainWindow& win() { return *app; }

  // The settings file beside the "executable".
  std::string IniPath() const { return dir.File(platform.executable_name + ".ini"); }
  bool IniExists() const { return std::filesystem::exists(IniPath()); }
  std::string IniText() const { return ReadFile(IniPath()); }
  void WriteIni(const std::string& text) const { WriteFile(IniPath(), text); }

  TempDir dir;
  FakePlatform platform;
  std::unique_ptr<MainWindow> app;  // declared after the platform: goes first
};

}  // namespace fixture
}  // namespace pulsator
