#include "platform/win32/instance/instance_mark.h"

#include "platform/win32/text.h"

namespace pulsator::win32 {

std::wstring InstanceMutexName(const std::string& app_name) {
  std::wstring name = L"Local\\PulsatorInstance-";
  // A backslash would name a namespace.
  for (wchar_t ch : Widen(app_name)) name += ch == L'\\' ? L'_' : ch;
  return name;
}

}  // namespace pulsator::win32
