// Whether a file is a release the maker signed: its signature file holds a
// statement signed with the built-in public key, naming this file and a
// version no older than the one asked for, and the file is byte for byte
// the one the statement describes. Nothing unsigned is ever started or
// installed; this is the one check both the tool (for the updater) and the
// updater (for the new program) make.
#pragma once

#include <optional>
#include <string>

#include "platform/signatures.h"

namespace pulsator {

enum class ReleaseProblem {
  None,
  NoSignature,       // no signature file (a file that was never published by us)
  DamagedSignature,  // the signature file is not a statement
  NotTheMakers,      // the statement's signature does not verify with the key
  OtherFile,         // signed, but for a file of another name
  Older,             // signed, but an older version than asked for
  Altered,           // signed, but the file's bytes differ (damaged or changed)
  Unreadable,        // the file itself cannot be read
};

struct ReleaseVerdict {
  ReleaseProblem problem = ReleaseProblem::None;
  std::string version;  // the signed version, once the signature verified
  // What is wrong, as a phrase for a message ("its signature is not the maker's").
  std::string reason;
  bool Valid() const { return problem == ReleaseProblem::None; }
};

struct ReleaseExpectation {
  std::string file_name;        // as published: the last part of the address it came from
  std::string minimum_version;  // the oldest version taken
};

// `signature_text`: the signature file's content, none when it is missing.
ReleaseVerdict CheckRelease(SignatureService& crypto, const P256PublicKey& key,
                            const std::string& file,
                            const std::optional<std::string>& signature_text,
                            const ReleaseExpectation& expected);

// The same check for a file already read, through the handle it is then
// used by: `sha256` is its checksum, none when it could not be read.
ReleaseVerdict CheckReleaseContent(SignatureService& crypto, const P256PublicKey& key,
                                   const std::optional<Sha256Digest>& sha256,
                                   const std::optional<std::string>& signature_text,
                                   const ReleaseExpectation& expected);

// The last part of an address's path ("https://h/a/B.exe" -> "B.exe").
std::string PublishedName(const std::string& url);

}  // namespace pulsator
