// The beeps' sound thread without a sound server: every beep asked for is
// either handed back at once (the caller rings the X bell) or, when asked for
// while the thread was still connecting, reported as unheard afterwards.
// None is lost and none is reported twice. (With a server: the end-to-end
// case beeps_heard records them.)
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/linux/sound/event_sound.h"

namespace pulsator::x11 {
namespace {

TEST(EventSound, WithoutASoundServerEveryBeepIsLeftToTheBellOnce) {
  std::string nowhere = "unix:/nonexistent/pulsator-test-" + std::to_string(getpid());
  setenv("PULSE_SERVER", nowhere.c_str(), 1);
  std::atomic<int> unheard{0};
  int handed_back = 0;
  {
    EventSound sound("", [&] { ++unheard; });
    // Asked for at once, most likely while the thread still connects.
    for (int i = 0; i < 3; ++i) handed_back += sound.Play() ? 0 : 1;
    // Once the connection has failed, beeps come back at once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int asked = 3;
    while (true) {
      ++asked;
      if (!sound.Play()) {
        ++handed_back;
        break;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the connection never failed";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Every beep queued before that is reported once the thread has caught up.
    while (unheard + handed_back < asked && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(unheard + handed_back, asked);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(sound.Play());
  }
  unsetenv("PULSE_SERVER");
}

// A sound server that takes the connection and never answers: the sound
// thread hangs in its connection, and Play still returns at once. (Should
// Play wait for the thread, this test would hang and time out.)
TEST(EventSound, PlayNeverWaitsForTheSoundServer) {
  std::string path = "/tmp/pulsator-silent-server-" + std::to_string(getpid());
  int server = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  unlink(path.c_str());
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(server, 4), 0);
  setenv("PULSE_SERVER", ("unix:" + path).c_str(), 1);
  std::atomic<int> unheard{0};
  {
    EventSound sound("", [&] { ++unheard; });
    // The connection is made and then waits for an answer that never comes.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(sound.Play()) << "queued, not played and not refused";
    EXPECT_EQ(unheard.load(), 0);
    // The server goes away: the connection fails, and the queued beeps are
    // left to the bell, each once.
    close(server);
    unlink(path.c_str());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int queued = 4;
    while (sound.Play() && std::chrono::steady_clock::now() < deadline) {
      ++queued;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    while (unheard.load() < queued && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(unheard.load(), queued) << "each queued beep left to the bell, once";
  }
  unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace pulsator::x11
