// The program takes each platform role from whichever object serves it: a
// back end may combine, at run time, hot keys of one implementation with
// clicks of another (a desktop portal's hot keys beside X11's clicks).
#include <gtest/gtest.h>

#include <vector>

#include "app_fixture.h"
#include "test_keys.h"

namespace pulsator {
namespace {

using fixture::kLeftDown;
using fixture::kLeftUp;


// Clicks of an implementation of its own.
class RecordingPointer : public PointerInput {
 public:
  void SendButton(MouseButton button, bool down) override { events.push_back({button, down}); }
  void SendClick(MouseButton button, bool repress) override {
    SendButton(button, !repress);
    SendButton(button, repress);
  }
  bool InputReachesForeground() override { return true; }
  std::vector<ButtonEvent> events;
};

class PlatformRolesTest : public ::testing::Test {
 protected:
  PlatformRolesTest() {
    platform.executable_directory = dir.Path().string();
    platform.current_directory = dir.Path().string();
  }

  fixture::TempDir dir;
  FakePlatform platform;    // every other role
  FakePlatform key_source;  // only its hot keys are used
  RecordingPointer pointer;
};

TEST_F(PlatformRolesTest, HotKeysOfOneImplementationStartClicksOfAnother) {
  PlatformServices services = platform.Services();
  PlatformServices mixed{pointer,          key_source,        services.loop,  services.timers,
                         services.desktop, services.profile,  services.files, services.process,
                         services.update,  services.instance, services.signatures};
  // Left on F8, right on F9, both switched on, clicking (not holding).
  fixture::WriteFile(dir.File(platform.executable_name + ".ini"),
                     "[Settings]\nDisabledLeft=0\nDisabledRight=0\nButtonNr=89\nRightButtonNr=90\n"
                     "LeftButtonHold=0\nRightButtonHold=0\n");
  MainWindow app(mixed);
  app.Start();
  EXPECT_EQ(key_source.RegisteredCount(), 2) << "the hot keys went to the hot-key role";
  EXPECT_EQ(platform.RegisteredCount(), 0);

  ASSERT_TRUE(key_source.PressHotKey(0, kF8));
  EXPECT_TRUE(app.left.Running());
  EXPECT_EQ(pointer.events, (std::vector<ButtonEvent>{kLeftDown, kLeftUp}))
      << "the first click went to the pointer role";
  EXPECT_TRUE(platform.mouse.empty());

  ASSERT_TRUE(key_source.PressHotKey(0, kF8));
  EXPECT_FALSE(app.left.Running());
  app.LetGoBeforeTheEnd();
  EXPECT_EQ(key_source.RegisteredCount(), 0) << "the end lets go of the hot-key role's keys";
}

}  // namespace
}  // namespace pulsator
