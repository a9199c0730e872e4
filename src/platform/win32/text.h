// Text between the program (UTF-8: captions, values and paths alike) and the
// wide Windows API. Bytes that are not UTF-8 are taken in the ANSI code page
// rather than lost.
#pragma once

#include <string>

namespace pulsator::win32 {

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace pulsator::win32
