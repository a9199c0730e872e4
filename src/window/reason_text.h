// A system error as a line of a message box.
#pragma once

#include <cctype>
#include <string>
#include <system_error>

namespace pulsator {

inline std::string ReasonText(std::error_code error) {
  // System texts may end in a line break of their own.
  std::string reason = error.message();
  while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back())))
    reason.pop_back();
  return reason;
}

}  // namespace pulsator
