#include "platform/win32/files/held_file.h"

#include "platform/win32/windows_api.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/system_signatures.h"

namespace pulsator::win32 {
namespace {

std::error_code LastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// A program that has just ended may keep its file mapped a moment longer.
bool Busy(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

}  // namespace

HeldFile::HeldFile(const std::wstring& path, bool movable)
    : path_(path),
      handle_(CreateFileW(path.c_str(), GENERIC_READ | (movable ? DELETE : 0), FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)) {
  if (IsOpen() && !IsDiskFileWithin(handle_, kMaxHeldBytes)) {
    DWORD why = GetLastError();
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    SetLastError(why);
  }
}

bool IsDiskFileWithin(void* handle, std::uint64_t max_bytes) {
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    SetLastError(ERROR_BAD_FILE_TYPE);
    return false;
  }
  if (!GetFileSizeEx(handle, &size)) return false;
  if (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > max_bytes) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return false;
  }
  return true;
}

HeldFile::~HeldFile() {
  if (IsOpen()) CloseHandle(handle_);
}

bool HeldFile::IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

std::optional<Sha256Digest> HeldFile::Sha256() {
  if (!IsOpen()) return std::nullopt;
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN)) return std::nullopt;
  return system::StreamSha256([this](unsigned char* buffer, std::size_t size) -> std::optional<std::size_t> {
    DWORD read = 0;
    if (!ReadFile(handle_, buffer, static_cast<DWORD>(size), &read, nullptr)) return std::nullopt;
    return read;
  });
}

std::error_code HeldFile::MoveTo(const std::wstring& target) {
  if (!IsOpen()) return {ERROR_INVALID_HANDLE, std::system_category()};
  // FILE_RENAME_INFO ends in the new name, of any length.
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, target.c_str(), target.size() * sizeof(wchar_t));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!SetFileInformationByHandle(handle_, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
    if (!Busy(GetLastError()) || std::chrono::steady_clock::now() >= deadline) return LastError();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  path_ = target;
  return {};
}

std::wstring FullPath(const std::wstring& path) {
  DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), length, full.data(), nullptr));
  return full;
}

}  // namespace pulsator::win32
