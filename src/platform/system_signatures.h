// The system's cryptography for checking signed releases, as free functions
// that the back ends' services forward to. One implementation per system is
// linked (pulsator_signatures): OpenSSL's libcrypto on Linux
// (x11/openssl_signatures.cpp), CNG's bcrypt on Windows
// (win32/cng_signatures.cpp). Paths are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/signatures.h"

namespace pulsator::system {

std::optional<Sha256Digest> FileSha256(const std::string& path);
bool VerifyP256Sha256(const P256PublicKey& key, std::string_view data,
                      const P256Signature& signature);

}  // namespace pulsator::system
