// The desktop's XSETTINGS (the settings GTK desktops publish on the X server:
// theme name, fonts, ...). Plain bytes in, plain text out.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pulsator::x11 {

// The string setting `name` in an _XSETTINGS_SETTINGS property's bytes; none
// when it is missing, not a string, or the bytes are malformed.
std::optional<std::string> XSettingsString(const std::vector<unsigned char>& data,
                                           const std::string& name);

}  // namespace pulsator::x11
