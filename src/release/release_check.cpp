#include "release/release_check.h"

#include "release/release_statement.h"
#include "release/version.h"

namespace pulsator {
namespace {

ReleaseVerdict Refused(ReleaseProblem problem, std::string reason, std::string version = {}) {
  return {problem, std::move(version), std::move(reason)};
}

}  // namespace

ReleaseVerdict CheckRelease(SignatureService& crypto, const P256PublicKey& key,
                            const std::string& file,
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
  std::optional<Sha256Digest> digest = crypto.FileSha256(file);
  if (!digest) return Refused(ReleaseProblem::Unreadable, "it cannot be read", statement->version);
  if (*digest != statement->sha256)
    return Refused(ReleaseProblem::Altered, "it differs from the file that was signed",
                   statement->version);
  return {ReleaseProblem::None, statement->version, {}};
}

std::string PublishedName(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace pulsator
