// The system's cryptography for checking signed releases, as free functions,
// and SystemSignatures, which hands them out as the SignatureService role. One implementation per system is
// linked (pulsator_signatures): OpenSSL's libcrypto on Linux
// (linux/update/openssl_signatures.cpp), CNG's bcrypt on Windows
// (win32/update/cng_signatures.cpp). Paths are UTF-8.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/signatures.h"

namespace pulsator::system {

std::optional<Sha256Digest> FileSha256(const std::string& path);
// Fills the buffer with the next bytes and says how many; 0 at the end,
// none when reading failed.
using ReadNext = std::function<std::optional<std::size_t>(unsigned char* buffer, std::size_t size)>;
// The SHA-256 of everything `read_next` yields, for a file already open
// (the one that is checked is the one that is then used).
std::optional<Sha256Digest> StreamSha256(const ReadNext& read_next);
bool VerifyP256Sha256(const P256PublicKey& key, std::string_view data,
                      const P256Signature& signature);

class SystemSignatures final : public SignatureService {
 public:
  std::optional<Sha256Digest> FileSha256(const std::string& path) override {
    return system::FileSha256(path);
  }
  bool VerifyP256Sha256(const P256PublicKey& key, std::string_view data,
                        const P256Signature& signature) override {
    return system::VerifyP256Sha256(key, data, signature);
  }
};

}  // namespace pulsator::system
