#include "release/release_check.h"

#include "release/release_statement.h"
#include "release/version.h"

namespace pulsator {
namespace {

ReleaseVerdict Refused(ReleaseProblem problem, std::string reason, std::string version = {}) {
  return {problem, std::move(version), std::move(reason)};
}

// `sha256` is asked for only once the signature is known good.
template <typename Sha256Of>
ReleaseVerdict Check(SignatureService& crypto, const P256PublicKey& key, Sha256Of sha256,
                     const std::optional<std::string>& signature_text,
                     const ReleaseExpectation& expected) {
  if (!signature_text) return Refused(ReleaseProblem::NoSignature, "it has no signature file");
  std::optional<ReleaseStatement> statement = ParseReleaseStatement(*signature_text);
  if (!statement) return Refused(ReleaseProblem::DamagedSignature, "its signature file is damaged");
  // Nothing the statement says counts before its signature is known good.
  if (!crypto.VerifyP256Sha256(key, statement->signed_text, statement->signature))
    return Refused(ReleaseProblem::NotTheMakers, "its signature is not the maker's");
  if (statement->file != expected.file_name)
    return Refused(ReleaseProblem::OtherFile,
                   "it is signed as \"" + statement->file + "\", not as \"" + expected.file_name + "\"",
                   statement->version);
  std::optional<Version> minimum = ParseVersion(expected.minimum_version);
  if (!minimum || CompareVersions(*ParseVersion(statement->version), *minimum) < 0)
    return Refused(ReleaseProblem::Older,
                   "it is version " + statement->version + ", older than version " +
                       expected.minimum_version,
                   statement->version);
  std::optional<Sha256Digest> digest = sha256();
  if (!digest) return Refused(ReleaseProblem::Unreadable, "it cannot be read", statement->version);
  if (*digest != statement->sha256)
    return Refused(ReleaseProblem::Altered, "it differs from the file that was signed",
                   statement->version);
  return {ReleaseProblem::None, statement->version, {}};
}

}  // namespace

ReleaseVerdict CheckRelease(SignatureService& crypto, const P256PublicKey& key,
                            const std::string& file,
                            const std::optional<std::string>& signature_text,
                            const ReleaseExpectation& expected) {
  return Check(crypto, key, [&] { return crypto.FileSha256(file); }, signature_text, expected);
}

ReleaseVerdict CheckReleaseContent(SignatureService& crypto, const P256PublicKey& key,
                                   const std::optional<Sha256Digest>& sha256,
                                   const std::optional<std::string>& signature_text,
                                   const ReleaseExpectation& expected) {
  return Check(crypto, key, [&] { return sha256; }, signature_text, expected);
}

std::string PublishedName(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace pulsator
