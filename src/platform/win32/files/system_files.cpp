// The system's file services on Windows, for the program and the updater
// alike. Paths go to the system as UTF-16, so a folder named in any script
// works.
#include "platform/system_files.h"

#include "platform/win32/files/held_file.h"
#include "platform/win32/text.h"
#include "platform/win32/files/win32_file_steps.h"
#include "platform/win32/windows_api.h"

namespace pulsator::system {

std::string CurrentDirectory() {
  DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::wstring directory(length, L'\0');
  length = GetCurrentDirectoryW(length, directory.data());
  directory.resize(length);
  return win32::Narrow(directory);
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesW(win32::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateEmptyFile(const std::string& path) {
  // Never through a link: a new file, or a plain file of that name emptied.
  win32::Win32FileSteps steps;
  std::error_code ec;
  portable::FileSteps::File file = steps.Create(path, "", ec);
  if (!file && ec == std::errc::file_exists) file = steps.Open(path, ec);
  return file && !steps.Write(*file, "");
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
  HANDLE file = CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // Only a file on disk within the limit: a device or a pipe under the name
  // is not read (its read could wait for ever, or never end).
  if (!win32::IsDiskFileWithin(file, limit)) {
    CloseHandle(file);
    return std::nullopt;
  }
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

bool RemoveFile(const std::string& path) {
  if (DeleteFileW(win32::Widen(path).c_str())) return true;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace pulsator::system
