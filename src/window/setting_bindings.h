// Where each setting of the file lives in the window: how start-up applies a
// stored value to its control or member, and what Save takes from there.
#pragma once

#include <optional>
#include <string>

#include "settings/settings_schema.h"

namespace pulsator {

class MainWindow;

struct SettingBinding {
  Setting id;
  // Puts a stored value into the window. A value that does not convert, or
  // that its control refuses, changes nothing; a modifier byte's is kept as
  // the channel's unreadable combination instead.
  void (*apply)(MainWindow& window, const std::string& value);
  // The value Save stores; nothing for a key Save does not write.
  std::optional<std::string> (*take)(const MainWindow& window);
};

const SettingBinding& BindingOf(Setting setting);

}  // namespace pulsator
