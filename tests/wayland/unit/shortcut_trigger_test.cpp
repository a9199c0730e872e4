#include "platform/linux/portal/shortcut_trigger.h"

#include <gtest/gtest.h>

#include "platform/global_hot_keys.h"

namespace pulsator::portal {
namespace {

struct TriggerCase {
  const char* name;  // the case's name in the test list
  std::uint8_t modifiers;
  std::uint32_t key_code;
  const char* trigger;  // null: none
};

class TriggerTest : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerTest, AHotKeyBecomesTheTriggerTheDesktopReads) {
  const TriggerCase& c = GetParam();
  const std::optional<std::string> trigger = TriggerFor(c.modifiers, VirtualKey{static_cast<std::uint8_t>(c.key_code)});
  if (c.trigger) {
    ASSERT_TRUE(trigger.has_value()) << c.key_code;
    EXPECT_EQ(*trigger, c.trigger);
  } else {
    EXPECT_FALSE(trigger.has_value()) << *trigger;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TriggerTest,
    ::testing::Values(TriggerCase{"FunctionKey", 0, 119, "F8"},
                      TriggerCase{"Control", kModControl, 120, "CTRL+F9"},
                      TriggerCase{"Letter", kModAlt | kModShift, 65, "ALT+SHIFT+a"},
                      TriggerCase{"EveryModifier", kModControl | kModAlt | kModShift | kModWin, 49,
                                  "CTRL+ALT+SHIFT+LOGO+1"},
                      TriggerCase{"NamedKey", 0, 9, "Tab"}, TriggerCase{"Keypad", 0, 96, "KP_0"},
                      // No key: a modifier flag outside the known ones, a code no keyboard has.
                      TriggerCase{"UnknownModifier", 16, 119, nullptr},
                      TriggerCase{"NoSuchKey", 0, 255, nullptr}),
    [](const ::testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

TEST(ChangedTriggerTest, OnlyADescriptionOfAnotherCombinationIsAChange) {
  struct Case {
    const char* asked;
    const char* description;  // as KDE describes what fires
    bool another;
  };
  for (const Case& c : {Case{"F8", "F8", false}, Case{"CTRL+SHIFT+a", "Ctrl+Shift+A", false},
                        Case{"ALT+SHIFT+a", "Shift+Alt+A", false}, Case{"F8", "F12", true},
                        Case{"F8", "Ctrl+F8", true}, Case{"CTRL+SHIFT+a", "Ctrl+A", true},
                        // Not read as a change: nothing fires (taken), or a
                        // name that is not a key sequence on either side.
                        Case{"F8", "", false}, Case{"minus", "-", false}, Case{"F8", "F8, F9", false}})
    EXPECT_EQ(NamesAnotherCombination(c.asked, c.description), c.another) << c.asked << " / " << c.description;
}

}  // namespace
}  // namespace pulsator::portal
