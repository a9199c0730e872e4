// Every key of the settings file, written once: its name, its default and
// where it stands in the file. The window binds each key to its control.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace pulsator {

// In the order a first start writes them into a new file; start-up reads
// and applies them in this order too.
enum class Setting {
  DisabledRight,
  ButtonNr,
  RightButtonNr,
  RightButtonHold,
  LeftButtonHold,
  KeyBoardButtonNr,
  IntervalLeft,
  IntervalRight,
  Beep,
  Minimized,
  DisabledLeft,
  LeftButtonSpecialKey,
  LeftButtonSpecialKeyDesc,
  RightButtonSpecialKey,
  RightButtonSpecialKeyDesc,
};
inline constexpr std::size_t kSettingCount = 15;

struct SettingDefinition {
  Setting id;
  const char* key;
  const char* fallback;  // written into the file when the key is missing; "" never is
};

// All keys, in Setting's order.
const std::array<SettingDefinition, kSettingCount>& SettingsSchema();
// The keys Save writes, in Save's order (every key but KeyBoardButtonNr,
// which only start-up fills in).
const std::array<Setting, kSettingCount - 1>& SaveOrder();

const SettingDefinition& DefinitionOf(Setting setting);

// One value per key, as text.
class SettingValues {
 public:
  const std::string& operator[](Setting s) const { return values_[static_cast<std::size_t>(s)]; }
  std::string& operator[](Setting s) { return values_[static_cast<std::size_t>(s)]; }

 private:
  std::array<std::string, kSettingCount> values_;
};

}  // namespace pulsator
