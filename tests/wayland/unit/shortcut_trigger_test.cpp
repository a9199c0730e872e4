#include "platform/linux/portal/shortcut_trigger.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace pulsator::portal {
namespace {

struct TriggerCase {
  std::uint8_t modifiers;
  std::uint32_t key_code;
  const char* trigger;  // null: none
};

class TriggerTest : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerTest, AHotKeyBecomesTheTriggerTheDesktopReads) {
  const TriggerCase& c = GetParam();
  const std::optional<std::string> trigger = TriggerFor(c.modifiers, c.key_code);
  if (c.trigger) {
    ASSERT_TRUE(trigger.has_value()) << c.key_code;
    EXPECT_EQ(*trigger, c.trigger);
  } else {
    EXPECT_FALSE(trigger.has_value()) << *trigger;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TriggerTest,
    ::testing::Values(TriggerCase{0, 119, "F8"}, TriggerCase{kModControl, 120, "CTRL+F9"},
                      TriggerCase{kModAlt | kModShift, 65, "ALT+SHIFT+a"},
                      TriggerCase{kModControl | kModAlt | kModShift | kModWin, 49, "CTRL+ALT+SHIFT+LOGO+1"},
                      TriggerCase{0, 9, "Tab"}, TriggerCase{0, 96, "KP_0"},
                      // No key: a modifier flag outside the known ones, a code no keyboard has.
                      TriggerCase{16, 119, nullptr}, TriggerCase{0, 255, nullptr}));

}  // namespace
}  // namespace pulsator::portal
