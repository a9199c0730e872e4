// SHA-256 and ECDSA P-256 verification with Windows' CNG (bcrypt), which
// Wine provides as well.
#include "platform/win32/windows_api.h"

#include <bcrypt.h>

#include <cstring>
#include <vector>

#include "platform/system_signatures.h"
#include "platform/win32/text.h"

namespace pulsator::system {
namespace {

bool Succeeded(NTSTATUS status) { return status >= 0; }

struct Algorithm {
  BCRYPT_ALG_HANDLE handle = nullptr;
  explicit Algorithm(const wchar_t* id) {
    if (!Succeeded(BCryptOpenAlgorithmProvider(&handle, id, nullptr, 0))) handle = nullptr;
  }
  ~Algorithm() {
    if (handle) BCryptCloseAlgorithmProvider(handle, 0);
  }
};

struct Hash {
  BCRYPT_HASH_HANDLE handle = nullptr;
  ~Hash() {
    if (handle) BCryptDestroyHash(handle);
  }
};

struct KeyHandle {
  BCRYPT_KEY_HANDLE handle = nullptr;
  ~KeyHandle() {
    if (handle) BCryptDestroyKey(handle);
  }
};

struct FileHandle {
  HANDLE handle;
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

// A SHA-256 under way (BCryptHash, all at once, needs Windows 10).
class Sha256 {
 public:
  Sha256() : algorithm_(BCRYPT_SHA256_ALGORITHM) {
    if (!algorithm_.handle ||
        !Succeeded(BCryptCreateHash(algorithm_.handle, &hash_.handle, nullptr, 0, nullptr, 0, 0)))
      hash_.handle = nullptr;
  }
  bool Add(const void* data, std::size_t size) {
    return hash_.handle && Succeeded(BCryptHashData(hash_.handle,
                                                    static_cast<PUCHAR>(const_cast<void*>(data)),
                                                    static_cast<ULONG>(size), 0));
  }
  std::optional<Sha256Digest> Finish() {
    Sha256Digest digest{};
    if (!hash_.handle || !Succeeded(BCryptFinishHash(hash_.handle, digest.data(), digest.size(), 0)))
      return std::nullopt;
    return digest;
  }

 private:
  Algorithm algorithm_;
  Hash hash_;
};

}  // namespace

std::optional<Sha256Digest> StreamSha256(const ReadNext& read_next) {
  Sha256 hash;
  std::vector<unsigned char> buffer(65536);
  for (;;) {
    std::optional<std::size_t> read = read_next(buffer.data(), buffer.size());
    if (!read) return std::nullopt;
    if (*read == 0) break;
    if (!hash.Add(buffer.data(), *read)) return std::nullopt;
  }
  return hash.Finish();
}

std::optional<Sha256Digest> FileSha256(const std::string& path) {
  FileHandle file{CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  // Only a file on disk: a device's or a pipe's read could wait for ever.
  if (file.handle == INVALID_HANDLE_VALUE || GetFileType(file.handle) != FILE_TYPE_DISK) return std::nullopt;
  return StreamSha256([&](unsigned char* buffer, std::size_t size) -> std::optional<std::size_t> {
    DWORD read = 0;
    if (!ReadFile(file.handle, buffer, static_cast<DWORD>(size), &read, nullptr)) return std::nullopt;
    return read;
  });
}

bool VerifyP256Sha256(const P256PublicKey& key, std::string_view data,
                      const P256Signature& signature) {
  Algorithm ecdsa(BCRYPT_ECDSA_P256_ALGORITHM);
  Sha256 hash;
  if (!ecdsa.handle || !hash.Add(data.data(), data.size())) return false;
  std::optional<Sha256Digest> digest = hash.Finish();
  if (!digest) return false;
  std::vector<unsigned char> blob(sizeof(BCRYPT_ECCKEY_BLOB) + key.size());
  BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
  std::memcpy(blob.data(), &header, sizeof header);
  std::memcpy(blob.data() + sizeof header, key.data(), key.size());
  KeyHandle public_key;
  if (!Succeeded(BCryptImportKeyPair(ecdsa.handle, nullptr, BCRYPT_ECCPUBLIC_BLOB, &public_key.handle,
                                     blob.data(), static_cast<ULONG>(blob.size()), 0)))
    return false;
  P256Signature copy = signature;  // the call takes a non-const buffer
  return Succeeded(BCryptVerifySignature(public_key.handle, nullptr, digest->data(), digest->size(),
                                         copy.data(), copy.size(), 0));
}

}  // namespace pulsator::system
