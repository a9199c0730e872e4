// The signature file published beside every release file, named after it
// with ".sig" ("Pulsatron.exe.sig"). It is a short signed statement and the
// signature, five lines, each ending in a line feed:
//
//   pulsator-release-statement 1
//   file <the release file's name as published>
//   version <its version>
//   sha256 <the file's SHA-256, 64 lowercase hex digits>
//   signature <128 lowercase hex digits>
//
// The signature is ECDSA P-256 over the SHA-256 of the first four lines
// exactly as they stand, given as r and s (32 bytes each). It binds the file's
// bytes to its name and version, so a signed file cannot pass for another
// one or for another version. scripts/sign_release.sh writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/signatures.h"

namespace pulsator {

inline constexpr std::size_t kMaxStatementSize = 1024;
// The largest program or updater a download takes: far beyond any release,
// but a server that sends without end cannot fill the user's disk.
inline constexpr std::uint64_t kMaxReleaseFileSize = std::uint64_t{256} << 20;

struct ReleaseStatement {
  std::string signed_text;  // the four signed lines, exactly as they stand
  std::string file;
  std::string version;
  Sha256Digest sha256{};
  P256Signature signature{};
};

// None unless the text is exactly such a statement (no other lines, no
// carriage returns, a file name without folders, a valid version).
std::optional<ReleaseStatement> ParseReleaseStatement(std::string_view text);

// A file's name alone: not empty, not "." or "..", no folder separators,
// drive colons or control characters.
bool IsBareFileName(std::string_view name);

// Lowercase hex digits of the bytes.
std::string HexOf(const std::uint8_t* bytes, std::size_t count);

}  // namespace pulsator
