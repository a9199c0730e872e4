// Text between the program (UTF-8, or the ANSI code page for bytes that are
// not UTF-8, such as values read from an old settings file) and the wide
// Windows API.
#pragma once

#include <string>

namespace pulsator::win32 {

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace pulsator::win32
