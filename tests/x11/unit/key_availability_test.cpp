// Which rows of the key table can be a hot key on common keyboard maps (the
// X server's default, US pc105, and German pc105), against a private Xvfb:
// every row is registered through the X session and its answer compared with
// the rows that docs/linux.md lists as not available.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "hotkeys/key_table.h"
#include "platform/linux/x11/x11_session.h"

// Last: Xlib's macros would break the headers above.
#include "private_display.h"

namespace pulsator::x11 {
namespace {

// Rows without a key on a pc105 keyboard under X: MBUTTON (a mouse button),
// SELECT, PRINT, EXECUTE, SEPARATOR, F13-F24 (the keys are there but give
// multimedia symbols), OEM_8, the ICO_ and OEM_ keys of old Nokia/Ericsson
// keyboards, ATTN to OEM_CLEAR, and the three modifier rows (their codes 1,
// 2 and 4 are mouse buttons as keys). WM_HOTKEY (148) has no key code at all.
const std::set<int> kNotAvailable = {
    1,   21,  22,  23,  78,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104,
    105, 119, 120, 121, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134,
    135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 149, 150, 151};
constexpr int kNoKeyCode = 148;
// The German map has a keypad separator (its decimal key) and no grave key
// (a dead key there): SEPARATOR works, OEM_3 does not.
constexpr int kSeparator = 78, kOem3 = 114;

class KeyAvailability : public ::testing::TestWithParam<const char*> {};

TEST_P(KeyAvailability, EveryRowRegistersOrIsNotAvailableAsListed) {
  PrivateDisplay display;
  ASSERT_TRUE(display.Running()) << display.Problem();
  std::string layout = GetParam();
  if (!layout.empty()) {
    std::string command = "setxkbmap -display " + display.Name() + " -model pc105 -layout " +
                          layout + " 2>/dev/null";
    // setxkbmap comes with x11-xkb-utils, which the test command installs.
    ASSERT_EQ(std::system(command.c_str()), 0) << "setxkbmap could not set " << layout;
  }
  std::set<int> not_available = kNotAvailable;
  if (layout == "de") {
    not_available.erase(kSeparator);
    not_available.insert(kOem3);
  }
  Session session;
  ASSERT_TRUE(session.Open(display.Name().c_str()));
  int available = 0;
  for (int row = 0; row < static_cast<int>(kKeyTableSize); ++row) {
    const KeyRow& key = KeyTable()[static_cast<std::size_t>(row)];
    auto code = HotKeyCode(key.code);
    if (row == kNoKeyCode) {
      EXPECT_FALSE(code) << key.name;
      continue;
    }
    ASSERT_TRUE(code) << key.name;
    HotKeyResult result = session.GrabHotKey(0, 0, *code);
    HotKeyResult expected =
        not_available.count(row) ? HotKeyResult::NotAvailable : HotKeyResult::Registered;
    EXPECT_EQ(result, expected) << "row " << row << " " << key.name;
    if (result == HotKeyResult::Registered) ++available;
    session.UngrabHotKey(0);
  }
  EXPECT_EQ(available, 103);
}

INSTANTIATE_TEST_SUITE_P(Pc105, KeyAvailability, ::testing::Values("", "us", "de"),
                         [](const auto& info) {
                           return std::string(*info.param ? info.param : "server_default");
                         });

}  // namespace
}  // namespace pulsator::x11
