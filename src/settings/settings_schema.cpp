#include "settings/settings_schema.h"

namespace pulsator {

const std::array<SettingDefinition, kSettingCount>& SettingsSchema() {
  static const std::array<SettingDefinition, kSettingCount> schema = {{
      {Setting::DisabledRight, "DisabledRight", "1"},  // "0" = the channel is on
      {Setting::ButtonNr, "ButtonNr", "9"},             // key-table row: "PAUSE"
      {Setting::RightButtonNr, "RightButtonNr", "15"},  // "END"
      {Setting::RightButtonHold, "RightButtonHold", "1"},
      {Setting::LeftButtonHold, "LeftButtonHold", "1"},
      {Setting::KeyBoardButtonNr, "KeyBoardButtonNr", "0"},
      {Setting::IntervalLeft, "IntervalLeft", "200"},  // milliseconds
      {Setting::IntervalRight, "IntervalRight", "200"},
      {Setting::Beep, "Beep", "1"},
      {Setting::Minimized, "Minimized", "0"},
      {Setting::DisabledLeft, "DisabledLeft", "1"},
      {Setting::LeftButtonSpecialKey, "LeftButtonSpecialKey", "0"},  // modifier flags
      {Setting::LeftButtonSpecialKeyDesc, "LeftButtonSpecialKeyDesc", ""},
      {Setting::RightButtonSpecialKey, "RightButtonSpecialKey", "0"},
      {Setting::RightButtonSpecialKeyDesc, "RightButtonSpecialKeyDesc", ""},
  }};
  return schema;
}

const std::array<Setting, kSettingCount - 1>& SaveOrder() {
  static const std::array<Setting, kSettingCount - 1> order = {
      Setting::IntervalLeft,          Setting::IntervalRight,
      Setting::Beep,                  Setting::Minimized,
      Setting::ButtonNr,              Setting::RightButtonNr,
      Setting::LeftButtonSpecialKey,  Setting::LeftButtonSpecialKeyDesc,
      Setting::RightButtonSpecialKey, Setting::RightButtonSpecialKeyDesc,
      Setting::RightButtonHold,       Setting::LeftButtonHold,
      Setting::DisabledLeft,          Setting::DisabledRight,
  };
  return order;
}

const SettingDefinition& DefinitionOf(Setting setting) {
  return SettingsSchema()[static_cast<std::size_t>(setting)];
}

}  // namespace pulsator
