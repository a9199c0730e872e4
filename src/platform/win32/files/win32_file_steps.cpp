#include "platform/win32/files/win32_file_steps.h"

#include <memory>

#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"

namespace pulsator::win32 {
namespace {

std::error_code LastFileError() { return FileError(GetLastError()); }

class HandleFile : public portable::FileSteps::OpenFile {
 public:
  HandleFile(const std::string& path, HANDLE handle) : OpenFile(path), handle_(handle) {}
  ~HandleFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }
  bool Close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

// The path a link leads to, or none where it leads nowhere.
std::optional<std::wstring> FinalPath(const std::wstring& path) {
  HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= final.size()) {
    final.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  CloseHandle(handle);
  if (length == 0 || length >= final.size()) return std::nullopt;
  final.resize(length);
  // "\\?\C:\..." is the same file as "C:\...".
  if (final.rfind(L"\\\\?\\", 0) == 0 && final.size() > 6 && final[5] == L':') final.erase(0, 4);
  return final;
}

bool IsPlainFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
         !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace

std::error_code FileError(unsigned long error) {
  switch (error) {
    case ERROR_SUCCESS:
      // A failure must never read as success, whatever the system left behind.
      return {ERROR_WRITE_FAULT, std::system_category()};
    // The portable steps decide on these (in place where no new file may be
    // made, emptying a file that is there).
    case ERROR_ACCESS_DENIED:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    default:
      return {static_cast<int>(error), std::system_category()};
  }
}

portable::FileSteps::Target Win32FileSteps::Examine(const std::string& path, std::error_code& ec) {
  Target target{path};
  ec.clear();
  std::wstring wide = Widen(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) ec = FileError(error);
    return target;
  }
  // Through a link the file it names changes, never the link itself; a link
  // that leads nowhere is replaced.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    std::optional<std::wstring> final = FinalPath(wide);
    if (!final) return target;
    target.path = Narrow(*final);
    attributes = GetFileAttributesW(final->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return target;
  }
  target.exists = true;
  target.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  return target;
}

std::optional<std::string> Win32FileSteps::Read(const std::string& path, std::error_code& ec) {
  ec.clear();
  std::wstring wide = Widen(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) ec = FileError(error);
    return std::nullopt;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    ec = portable::FileRefusal::NotAPlainFile;
    return std::nullopt;
  }
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) ec = FileError(error);
    return std::nullopt;
  }
  HandleFile file(path, handle);
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    ec = portable::FileRefusal::NotAPlainFile;
    return std::nullopt;
  }
  if (!GetFileSizeEx(handle, &size)) {
    ec = LastFileError();
    return std::nullopt;
  }
  if (static_cast<unsigned long long>(size.QuadPart) > portable::kMaxSettingsFileSize) {
    ec = portable::FileRefusal::TooLarge;
    return std::nullopt;
  }
  std::string text(portable::kMaxSettingsFileSize + 1, '\0');
  DWORD total = 0, got = 0;
  while (total < text.size()) {
    if (!ReadFile(handle, text.data() + total, static_cast<DWORD>(text.size() - total), &got, nullptr)) {
      ec = LastFileError();
      return std::nullopt;
    }
    if (got == 0) break;
    total += got;
  }
  // It may grow while it is read.
  if (total > portable::kMaxSettingsFileSize) {
    ec = portable::FileRefusal::TooLarge;
    return std::nullopt;
  }
  text.resize(total);
  return text;
}

portable::FileSteps::File Win32FileSteps::Create(const std::string& path, const std::string& like,
                                                 std::error_code& ec) {
  ec.clear();
  // CREATE_NEW fails on any name that is taken, a link's included.
  HANDLE handle = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    ec = LastFileError();
    return nullptr;
  }
  auto file = std::make_unique<HandleFile>(path, handle);
  // A hidden settings file stays hidden when the new one takes its place.
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  DWORD model = like.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Widen(like).c_str());
  if (model != INVALID_FILE_ATTRIBUTES && (model & kKept)) {
    FILE_BASIC_INFO info{};
    info.FileAttributes = model & kKept;
    SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info);
  }
  return file;
}

portable::FileSteps::File Win32FileSteps::Open(const std::string& path, std::error_code& ec) {
  ec.clear();
  HANDLE handle = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    ec = LastFileError();
    return nullptr;
  }
  auto file = std::make_unique<HandleFile>(path, handle);
  if (!IsPlainFile(handle)) {
    ec = portable::FileRefusal::NotAPlainFile;
    return nullptr;
  }
  return file;
}

std::error_code Win32FileSteps::Write(OpenFile& file, std::string_view data) {
  HandleFile& out = static_cast<HandleFile&>(file);
  HANDLE handle = out.get();
  LARGE_INTEGER size{}, end{}, start{};
  end.QuadPart = static_cast<LONGLONG>(data.size());
  if (!GetFileSizeEx(handle, &size)) return LastFileError();
  // Room for all of it first: a full disk fails here, before anything is
  // overwritten.
  if (end.QuadPart > size.QuadPart &&
      (!SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)))
    return LastFileError();
  if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) return LastFileError();
  while (!data.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, data.data(), static_cast<DWORD>(data.size()), &written, nullptr))
      return LastFileError();
    if (written == 0) return std::make_error_code(std::errc::io_error);
    data.remove_prefix(written);
  }
  if (!FlushFileBuffers(handle)) return LastFileError();
  if (!SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle))
    return LastFileError();
  if (!FlushFileBuffers(handle)) return LastFileError();
  return out.Close() ? std::error_code{} : LastFileError();
}

std::error_code Win32FileSteps::Rename(const std::string& from, const std::string& to) {
  if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {};
  return LastFileError();
}

std::error_code Win32FileSteps::Remove(const std::string& path) {
  return DeleteFileW(Widen(path).c_str()) ? std::error_code{} : LastFileError();
}

std::error_code Win32FileSteps::SyncFolder(const std::string&) { return {}; }

}  // namespace pulsator::win32
