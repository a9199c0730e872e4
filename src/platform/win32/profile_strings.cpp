// The settings file through the system's profile-string service, with wide
// paths and text.
#include <iterator>

#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"

namespace pulsator::win32 {

std::string Win32Platform::ReadProfileString(const std::string& section, const std::string& key,
                                             const std::string& path) {
  wchar_t buffer[150] = {};  // at most 149 characters and the end mark
  GetPrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), L"", buffer,
                           static_cast<DWORD>(std::size(buffer)), Widen(path).c_str());
  return Narrow(buffer);
}

std::error_code Win32Platform::WriteProfileStrings(const std::string& section,
                                                   const std::vector<ProfileEntry>& entries,
                                                   const std::string& path) {
  std::wstring wide_section = Widen(section), wide_path = Widen(path);
  for (const auto& [key, value] : entries) {
    if (WritePrivateProfileStringW(wide_section.c_str(), Widen(key).c_str(), Widen(value).c_str(),
                                   wide_path.c_str()))
      continue;
    DWORD error = GetLastError();
    // A failure must never read as success, whatever the system left behind.
    if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
    return {static_cast<int>(error), std::system_category()};
  }
  return {};
}

}  // namespace pulsator::win32
