// A file held open without write or delete sharing: until it is let go, no
// one can change, rename or remove it, so what is checked through the hold
// is what is then moved or started. The program and the updater share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "platform/signatures.h"

namespace pulsator::win32 {

// The largest file held: as large as a release file may be.
inline constexpr std::uint64_t kMaxHeldBytes = std::uint64_t{256} << 20;

class HeldFile {
 public:
  // Opens the file at the full path `path` for reading; `movable` also asks
  // for the right to rename it through the hold. A link is held as the link,
  // never followed. Only a file on disk of at most kMaxHeldBytes is held (not
  // a device or a pipe, whose reads could wait for ever).
  HeldFile(const std::wstring& path, bool movable);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool IsOpen() const;
  const std::wstring& Path() const { return path_; }
  // The SHA-256 of the held bytes; none when they cannot be read.
  std::optional<Sha256Digest> Sha256();
  // Renames the held file over `target` (a full path) in one step, retried
  // briefly while an ended program's file is still mapped.
  std::error_code MoveTo(const std::wstring& target);

 private:
  std::wstring path_;
  void* handle_;
};

// Whether the open `handle` is a file on disk (no device, pipe or console)
// of at most `max_bytes`; if not, the last error says which
// (ERROR_BAD_FILE_TYPE, ERROR_FILE_TOO_LARGE).
bool IsDiskFileWithin(void* handle, std::uint64_t max_bytes);
// The full path of `path`, taken from the current directory.
std::wstring FullPath(const std::wstring& path);

}  // namespace pulsator::win32
