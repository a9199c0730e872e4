#include "platform/linux/wlroots/sway_config.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/global_hot_keys.h"
#include "platform/linux/wlroots/sway_key_combo.h"

namespace pulsator::wlroots {
namespace {

SwayCombo Combo(const std::string& text) {
  const std::optional<SwayCombo> combo = ReadSwayCombo(text);
  EXPECT_TRUE(combo) << text;
  return combo.value_or(SwayCombo{});
}

bool Binds(const std::string& config, const std::string& combo, const IncludeReader& reader = nullptr) {
  return BindsCombo(BoundCombos(config, "/home/u/.config/sway/config", reader), Combo(combo));
}

TEST(SwayComboTest, ModifierNamesAndOrderAndTheKeysCaseDoNotMatter) {
  EXPECT_EQ(Combo("Ctrl+Shift+a"), Combo("shift+Control+A"));
  EXPECT_EQ(Combo("Mod1+F8"), Combo("Alt+F8"));
  EXPECT_EQ(Combo("Mod4+F8"), Combo("Super+f8"));
  EXPECT_NE(Combo("Mod4+F8"), Combo("F8"));
  EXPECT_NE(Combo("Shift+F8"), Combo("Ctrl+F8"));
  EXPECT_FALSE(ReadSwayCombo("Ctrl+Shift"));
  EXPECT_FALSE(ReadSwayCombo("Ctrl++a"));
  EXPECT_FALSE(ReadSwayCombo(""));
}

struct ConfigCase {
  const char* what;
  const char* config;
  const char* combo;
  bool binds;
};

class ConfigBindsTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigBindsTest, ReadsTheDefaultModesBindingsAsSwayDoes) {
  const ConfigCase& c = GetParam();
  EXPECT_EQ(Binds(c.config, c.combo), c.binds) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Configs, ConfigBindsTest,
    ::testing::Values(
        ConfigCase{"a plain binding", "bindsym F8 exec foo\n", "F8", true},
        ConfigCase{"another key", "bindsym F9 exec foo\n", "F8", false},
        ConfigCase{"flags before the key", "bindsym --release --no-repeat --to-code F8 exec foo\n", "F8", true},
        ConfigCase{"a variable", "set $mod Mod4\nbindsym $mod+F8 exec foo\n", "Mod4+F8", true},
        ConfigCase{"a variable is not the bare key", "set $mod Mod4\nbindsym $mod+F8 exec foo\n", "F8", false},
        ConfigCase{"the longest variable name first",
                   "set $m Mod1\nset $mod Mod4\nbindsym $mod+F8 exec foo\n", "Mod4+F8", true},
        ConfigCase{"a variable set after the binding does not count",
                   "bindsym $mod+F8 exec foo\nset $mod Mod4\n", "Mod4+F8", false},
        ConfigCase{"another mode's binding",
                   "mode \"resize\" {\n  bindsym F8 resize grow width 10px\n}\n", "F8", false},
        ConfigCase{"a bindsym block", "bindsym {\n  Ctrl+F8 exec foo\n  F9 exec bar\n}\n", "Ctrl+F8", true},
        ConfigCase{"a block inside another mode",
                   "mode \"x\" {\n  bindsym {\n    F8 exec foo\n  }\n}\n", "F8", false},
        ConfigCase{"the default mode named", "mode default bindsym F8 exec foo\n", "F8", true},
        ConfigCase{"a continued line", "bindsym \\\n    F8 exec foo\n", "F8", true},
        ConfigCase{"a comment", "# bindsym F8 exec foo\n   #bindsym F8 x\n", "F8", false},
        ConfigCase{"a binding after a mode block",
                   "mode \"resize\" {\n  bindsym Left resize shrink width 10px\n}\nbindsym Shift+F8 exec foo\n",
                   "Shift+F8", true}),
    [](const ::testing::TestParamInfo<ConfigCase>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST(ConfigBindsTest, ReadsIncludedFilesInPlaceWithTheVariablesSetSoFar) {
  std::vector<std::pair<std::string, std::string>> asked;
  const IncludeReader reader = [&](const std::string& pattern, const std::string& folder) {
    asked.emplace_back(pattern, folder);
    if (pattern == "keys.d/*") return std::vector<IncludedFile>{{"/home/u/.config/sway/keys.d/a", "bindsym $mod+F8 x\n"}};
    return std::vector<IncludedFile>{};
  };
  const std::string config = "set $mod Mod4\ninclude keys.d/*\n";
  EXPECT_TRUE(Binds(config, "Mod4+F8", reader));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].second, "/home/u/.config/sway");
}

TEST(ConfigBindsTest, AFileIncludingItselfIsReadOnce) {
  int reads = 0;
  const IncludeReader reader = [&](const std::string&, const std::string&) {
    ++reads;
    return std::vector<IncludedFile>{{"/etc/sway/config.d/loop", "include loop\nbindsym F8 x\n"}};
  };
  EXPECT_TRUE(Binds("include /etc/sway/config.d/loop\n", "F8", reader));
  EXPECT_EQ(reads, 2);
}

TEST(SwayKeyComboTest, NamesTheKeyByItsXkbSymbolAndTheModifiersAsSwayDoes) {
  struct Case {
    std::uint8_t modifiers;
    std::uint8_t key;
    const char* combo;
  };
  for (const Case& c : {Case{0, 0x77, "F8"}, Case{kModControl | kModShift, 'A', "Ctrl+Shift+a"},
                        Case{kModAlt | kModWin, 0x60, "Mod4+Mod1+KP_0"}, Case{0, 0xBD, "minus"}}) {
    const std::optional<std::string> combo = SwayComboFor(c.modifiers, VirtualKey{c.key});
    ASSERT_TRUE(combo) << c.combo;
    EXPECT_EQ(*combo, c.combo);
    EXPECT_TRUE(ReadSwayCombo(*combo)) << *combo;
  }
  EXPECT_FALSE(SwayComboFor(0x10, VirtualKey{0x77}));  // no modifier has that bit
  EXPECT_FALSE(SwayComboFor(0, VirtualKey{0x01}));     // a mouse button has no symbol
}

}  // namespace
}  // namespace pulsator::wlroots
