// What checking a signed release asks of the system's cryptography: the
// SHA-256 of a file, and an ECDSA P-256 signature over SHA-256. Each back end
// answers with the system's own library (OpenSSL's libcrypto on Linux,
// CNG's bcrypt on Windows); the checks on top are portable (src/release/).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pulsator {

using Sha256Digest = std::array<std::uint8_t, 32>;
// A P-256 public key: the point's coordinates X and Y, 32 bytes each, big-endian.
using P256PublicKey = std::array<std::uint8_t, 64>;
// An ECDSA P-256 signature: r and s, 32 bytes each, big-endian.
using P256Signature = std::array<std::uint8_t, 64>;

class SignatureService {
 public:
  // The SHA-256 of the file's bytes; none when it cannot be read.
  virtual std::optional<Sha256Digest> FileSha256(const std::string& path) = 0;
  // True when `signature` is the holder of `key`'s ECDSA signature of the
  // SHA-256 of `data`.
  virtual bool VerifyP256Sha256(const P256PublicKey& key, std::string_view data,
                                const P256Signature& signature) = 0;

 protected:
  ~SignatureService() = default;
};

}  // namespace pulsator
