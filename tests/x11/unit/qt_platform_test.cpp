// The Linux platform's own plumbing against a private Xvfb: hot-key presses
// reach the handler by id, one at a time, and clicks press the named button.
#include "platform/linux/qt/qt_platform.h"
#include "platform/linux/x11/x11_global_hot_keys.h"
#include "platform/linux/x11/xtest_pointer_input.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <optional>
#include <utility>
#include <vector>

// Last: Xlib's macros would break the headers above.
#include "platform/system_signatures.h"
#include "qt_suite_display.h"
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pulsator::qt {
namespace {

constexpr VirtualKey kF8{0x77}, kF9{0x78};
constexpr int kPatienceMs = 5000;

class X11QtPlatform : public x11::QtSuiteDisplay {
 protected:
  void SetUp() override {
    QtSuiteDisplay::SetUp();
    if (HasFatalFailure()) return;
    platform_.emplace();
    // Wired as the program's main() wires them.
    hot_keys_.emplace(platform_->X11(), [this] { platform_->ReadXEventsSoon(); });
    platform_->SetXEventReader([this] { hot_keys_->ReadEvents(); });
    pointer_.emplace(platform_->X11());
    keyboard_ = XOpenDisplay(display_->Name().c_str());
    ASSERT_NE(keyboard_, nullptr);
  }
  void TearDown() override {
    pointer_.reset();
    if (platform_) platform_->SetXEventReader(nullptr);
    hot_keys_.reset();
    platform_.reset();
    if (keyboard_) XCloseDisplay(keyboard_);
  }

  void Tap(KeySym symbol) {
    unsigned code = XKeysymToKeycode(keyboard_, symbol);
    XTestFakeKeyEvent(keyboard_, code, True, CurrentTime);
    XTestFakeKeyEvent(keyboard_, code, False, CurrentTime);
    XSync(keyboard_, False);
  }
  unsigned ButtonsDown() {
    Window root, child;
    int root_x, root_y, x, y;
    unsigned mask = 0;
    XQueryPointer(keyboard_, DefaultRootWindow(keyboard_), &root, &child, &root_x, &root_y, &x, &y,
                  &mask);
    return mask & (Button1Mask | Button2Mask | Button3Mask);
  }

  // Runs the event loop until `done`, or the patience ends.
  template <typename Done>
  void RunLoopUntil(Done done) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (!done() && std::chrono::steady_clock::now() < limit)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  }

  std::optional<QtPlatform> platform_;
  std::optional<x11::X11GlobalHotKeys> hot_keys_;
  std::optional<x11::XTestPointerInput> pointer_;
  Display* keyboard_ = nullptr;
};

TEST_F(X11QtPlatform, AHandlerThatRunsTheLoopTakesTheNextPressNested) {
  ASSERT_EQ(hot_keys_->Register(0, 0, kF8), HotKeyResult::Registered);
  ASSERT_EQ(hot_keys_->Register(1, 0, kF9), HotKeyResult::Registered);
  std::vector<std::pair<int, int>> presses;  // id, nesting depth
  int depth = 0;
  hot_keys_->SetPressHandler([&](int id) {
    presses.emplace_back(id, depth);
    ++depth;
    if (id == 0) {
      auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
      while (presses.size() < 2 && std::chrono::steady_clock::now() < limit)
        platform_->ProcessPendingEvents();
    }
    --depth;
  });
  Tap(XK_F8);
  Tap(XK_F9);
  RunLoopUntil([&] { return presses.size() >= 2; });
  EXPECT_EQ(presses, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
}

TEST_F(X11QtPlatform, PressesAfterUnregisterOrWithoutAHandlerGoNowhere) {
  std::vector<int> ids;
  ASSERT_EQ(hot_keys_->Register(0, 0, kF8), HotKeyResult::Registered);
  ASSERT_EQ(hot_keys_->Register(1, 0, kF9), HotKeyResult::Registered);
  hot_keys_->Unregister(0);
  hot_keys_->SetPressHandler([&](int id) { ids.push_back(id); });
  Tap(XK_F8);
  Tap(XK_F9);  // the last press: once it is in, the first one has been read
  RunLoopUntil([&] { return !ids.empty(); });
  EXPECT_EQ(ids, std::vector<int>{1});
  hot_keys_->SetPressHandler(nullptr);
  Tap(XK_F9);
  for (int turn = 0; turn < 3; ++turn) platform_->ProcessPendingEvents();
  EXPECT_EQ(ids, std::vector<int>{1});
}

TEST_F(X11QtPlatform, SendButtonPressesAndReleasesTheNamedButton) {
  struct Step {
    MouseButton button;
    bool down;
    unsigned expected;
  };
  const Step steps[] = {
      {MouseButton::Left, true, Button1Mask},
      {MouseButton::Left, false, 0},
      {MouseButton::Right, true, Button3Mask},
      {MouseButton::Left, true, Button1Mask | Button3Mask},
      {MouseButton::Right, false, Button1Mask},
      {MouseButton::Left, false, 0},
      {MouseButton::Middle, true, Button2Mask},
      {MouseButton::Middle, false, 0},
  };
  for (const Step& step : steps) {
    pointer_->SendButton(step.button, step.down);
    // The platform's connection is not ours: its request reaches the server
    // in its own time.
    auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (ButtonsDown() != step.expected && std::chrono::steady_clock::now() < limit) {
    }
    EXPECT_EQ(ButtonsDown(), step.expected)
        << static_cast<int>(step.button) << (step.down ? " down" : " up");
  }
}

TEST_F(X11QtPlatform, SendClickSendsBothEventsOfATickInOrder) {
  // Raw button events show every press and release, whoever receives them.
  int opcode, event_base, error_base;
  ASSERT_TRUE(XQueryExtension(keyboard_, "XInputExtension", &opcode, &event_base, &error_base));
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawButtonRelease);
  XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
  XISelectEvents(keyboard_, DefaultRootWindow(keyboard_), &mask, 1);
  XSync(keyboard_, False);
  using Event = std::pair<bool, int>;  // down, X button
  auto read_events = [&](size_t count) {
    std::vector<Event> events;
    auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (events.size() < count && std::chrono::steady_clock::now() < limit) {
      while (XPending(keyboard_) > 0) {
        XEvent e;
        XNextEvent(keyboard_, &e);
        if (e.type != GenericEvent || e.xcookie.extension != opcode) continue;
        if (!XGetEventData(keyboard_, &e.xcookie)) continue;
        const auto* raw = static_cast<const XIRawEvent*>(e.xcookie.data);
        events.emplace_back(e.xcookie.evtype == XI_RawButtonPress, raw->detail);
        XFreeEventData(keyboard_, &e.xcookie);
      }
    }
    return events;
  };

  struct Case {
    const char* what;
    MouseButton button;
    bool repress;
    std::vector<Event> expected;
    unsigned down_after;
  };
  const Case cases[] = {
      {"a left click", MouseButton::Left, false, {{true, 1}, {false, 1}}, 0},
      {"a right click", MouseButton::Right, false, {{true, 3}, {false, 3}}, 0},
      {"a held left button pressed again", MouseButton::Left, true, {{false, 1}, {true, 1}}, Button1Mask},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.repress) {
      pointer_->SendButton(c.button, true);
      ASSERT_EQ(read_events(1), (std::vector<Event>{{true, 1}}));
    }
    pointer_->SendClick(c.button, c.repress);
    EXPECT_EQ(read_events(2), c.expected);
    EXPECT_EQ(ButtonsDown(), c.down_after);
    if (c.down_after) {
      pointer_->SendButton(c.button, false);
      read_events(1);
    }
  }
}

namespace fs = std::filesystem;

// What the witness programs wrote into the folder once they ran; empty when
// none ran within a few seconds.
std::string StartedBy(const fs::path& folder) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!fs::exists(folder / "started-by") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the whole line
  std::ifstream in(folder / "started-by");
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST_F(X11QtPlatform, TheCheckedProgramIsTheOneThatRunsWhateverHappensToItsFile) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& file)> during_check;
    fs::perms perms;
    bool accepted;
    const char* started_by;
  };
  const Case cases[] = {
      {"left alone", [](const fs::path&) {}, fs::perms::owner_all, true, "a [URL]u [PATH]p\n"},
      {"swapped for another file", [](const fs::path& file) {
         fs::copy_file(PULSATOR_WITNESS_B, file.string() + ".planted");
         fs::rename(file.string() + ".planted", file);
       }, fs::perms::owner_all, true, "a [URL]u [PATH]p\n"},
      {"rewritten in place", [](const fs::path& file) {
         fs::copy_file(PULSATOR_WITNESS_B, file, fs::copy_options::overwrite_existing);
       }, fs::perms::owner_all, true, "a [URL]u [PATH]p\n"},
      // Checked, but not marked executable: the checked file runs all the
      // same, and one of its name along PATH never does.
      {"not executable", [](const fs::path&) {}, fs::perms::owner_read | fs::perms::owner_write, true,
       "a [URL]u [PATH]p\n"},
      {"refused", [](const fs::path&) {}, fs::perms::owner_all, false, ""},
  };
  char pattern[] = "/tmp/pulsator-checked-start-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    fs::copy_file(PULSATOR_WITNESS_B, dir / "bin" / "pulsator-update");
    const fs::path file = dir / "pulsator-update";
    fs::copy_file(PULSATOR_WITNESS_A, file);
    fs::permissions(file, c.perms);
    setenv("PATH", (dir / "bin").c_str(), 1);
    std::optional<Sha256Digest> checked;
    CheckedStart start = platform_->StartCheckedProgram(
        file.string(), "pulsator-update [URL]u [PATH]p", dir.string(),
        [&](const std::optional<Sha256Digest>& sha256) {
          checked = sha256;
          c.during_check(file);
          return c.accepted;
        });
    setenv("PATH", saved_path.c_str(), 1);
    EXPECT_EQ(checked, system::FileSha256(PULSATOR_WITNESS_A)) << c.what;
    EXPECT_EQ(start, c.accepted ? CheckedStart::Started : CheckedStart::Refused) << c.what;
    EXPECT_EQ(StartedBy(dir), c.started_by) << c.what;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected{"bin", "pulsator-update"};
    if (*c.started_by) expected.push_back("started-by");
    EXPECT_EQ(left, expected)
        << c.what << ": nothing else is left in the folder";
  }
  fs::remove_all(dir);
}

TEST_F(X11QtPlatform, TheWebPageOpensWithoutTheRealtimeTimeLimit) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &saved), 0);
  char pattern[] = "/tmp/pulsator-web-page-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  // The desktop's opener, as found along PATH: it says what it was given
  // and with which limit it runs.
  const fs::path report = dir / "opened";
  std::ofstream(dir / "xdg-open") << "#!/bin/sh\n{ echo \"$1\"; grep 'Max realtime timeout' /proc/$$/limits; } > '"
                                  << report.string() << ".tmp'\nmv '" << report.string() << ".tmp' '"
                                  << report.string() << "'\n";
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir.string() + ":" + saved_path).c_str(), 1);
  // As the clicking thread's priority leaves it.
  rlimit capped{100'000, std::min<rlim_t>(saved.rlim_max, 200'000)};
  ASSERT_EQ(setrlimit(RLIMIT_RTTIME, &capped), 0);
  bool opened = platform_->OpenWebPage("https://www.pulsator.example/");
  bool may_raise = setrlimit(RLIMIT_RTTIME, &saved) == 0;
  setenv("PATH", saved_path.c_str(), 1);
  EXPECT_TRUE(opened);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(report) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(report);
  std::string url, name, soft, hard;
  in >> url;
  for (int i = 0; i < 3; ++i) in >> name;  // "Max realtime timeout"
  in >> soft >> hard;
  EXPECT_EQ(url, "https://www.pulsator.example/");
  if (saved.rlim_max == RLIM_INFINITY && may_raise) {
    EXPECT_EQ(soft, "unlimited");
    EXPECT_EQ(hard, "unlimited");
  } else {
    EXPECT_EQ(soft, hard) << "the soft limit stays below what the opener may have";
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pulsator::qt
