// What a sway configuration binds, read the way sway reads it: variables
// (`set $mod Mod4`) replaced, `{ }` blocks and lines continued with a
// backslash joined, modes told apart. Plain C++: the hot keys ask it whether
// the user binds a key before they bind it themselves (sway would replace the
// user's binding without a word).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pulsator::wlroots {

// A key combination as sway compares them: the modifier mask and the key
// names, lower case (sway reads key names regardless of case) and sorted.
struct SwayCombo {
  std::uint32_t modifiers = 0;
  std::vector<std::string> keys;
  friend bool operator==(const SwayCombo&, const SwayCombo&) = default;
};

// "Mod4+Shift+F8" and the like; none where it names no key.
std::optional<SwayCombo> ReadSwayCombo(const std::string& text);

// One file an `include` line names: its path and its text.
struct IncludedFile {
  std::string path;
  std::string text;
};
// The files an `include` line's pattern names, read with the including
// file's folder for relative patterns.
using IncludeReader =
    std::function<std::vector<IncludedFile>(const std::string& pattern, const std::string& including_folder)>;

// The combinations of the default mode's `bindsym` lines, as written (after
// variable replacement), included files' at the place of their `include`
// line, with the variables set so far. `config_path` may be empty (the
// reader then gets an empty folder).
std::vector<std::string> BoundCombos(const std::string& config_text, const std::string& config_path = {},
                                     const IncludeReader& read_include = nullptr);

// Whether any of the combinations is the same as `combo` to sway.
bool BindsCombo(const std::vector<std::string>& combos, const SwayCombo& combo);

}  // namespace pulsator::wlroots
