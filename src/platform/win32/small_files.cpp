#include "platform/win32/small_files.h"

#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"

namespace pulsator::win32 {

std::optional<std::string> ReadWholeSmallFile(const std::string& path, std::size_t limit) {
  HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string content(limit + 1, '\0');
  DWORD read = 0, total = 0;
  bool ok = true;
  while (total < content.size() &&
         (ok = ReadFile(file, content.data() + total, static_cast<DWORD>(content.size() - total), &read,
                        nullptr)) &&
         read > 0)
    total += read;
  CloseHandle(file);
  if (!ok || total > limit) return std::nullopt;
  content.resize(total);
  return content;
}

bool RemoveFileIfThere(const std::string& path) {
  if (DeleteFileW(Widen(path).c_str())) return true;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace pulsator::win32
