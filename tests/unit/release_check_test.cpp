// Signed releases: versions, the signature file, and the check that decides
// whether a file is a release the maker signed, with the system's own
// cryptography on files signed by scripts/sign_release.sh.
#include "release/release_check.h"

#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "platform/fake/fake_platform.h"
#include "release/release_identity.h"
#include "release/release_statement.h"
#include "release/version.h"
#include "release_fixtures.h"

namespace pulsator {
namespace {

TEST(VersionTest, ComparesNumberByNumber) {
  struct Case { const char* a; const char* b; int order; };
  const Case cases[] = {
      {"1.04", "1.04", 0}, {"1.04", "1.4", 0},   {"1.04", "1.04.0", 0}, {"1.04", "1.05", -1},
      {"1.04.1", "1.04", 1}, {"1.10", "1.9", 1}, {"2", "1.99", 1},      {"1.03", "1.04", -1},
  };
  for (const Case& c : cases) {
    auto a = ParseVersion(c.a), b = ParseVersion(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    int order = CompareVersions(*a, *b);
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
  }
}

TEST(VersionTest, TakesOnlyNumbersAndDots) {
  for (const char* bad : {"", ".", "1.", ".1", "1..2", "1.04a", "v1.04", "-1", "1 .2", "1234567890",
                          "1.2.3.4.5.6.7"})
    EXPECT_FALSE(ParseVersion(bad)) << '"' << bad << '"';
  EXPECT_TRUE(ParseVersion("1.2.3.4.5.6"));
}

TEST(ReleaseStatementTest, ReadsWhatTheSigningScriptWrites) {
  auto statement = ParseReleaseStatement(fixtures::kProgramSig);
  ASSERT_TRUE(statement);
  EXPECT_EQ(statement->file, fixtures::kProgramName);
  EXPECT_EQ(statement->version, fixtures::kNewerVersion);
  EXPECT_EQ(statement->signed_text, fixtures::kProgramSig.substr(0, fixtures::kProgramSig.find("signature ")));
  EXPECT_EQ(statement->signed_text.rfind("pulsator-release-statement 1\nfile ", 0), 0u);
}

TEST(ReleaseStatementTest, RefusesAnythingElse) {
  const std::string good = fixtures::kProgramSig;
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  std::string sha_line = good.substr(good.find("sha256 "), 7 + 64);
  const std::string cases[] = {
      "",
      good.substr(0, good.size() - 1),                         // the last line unended
      good + "more\n",                                         // a sixth line
      replaced("\n", "\r\n"),                                  // carriage returns
      replaced("pulsator-release-statement 1", "pulsator-release-statement 2"),
      replaced("file " + fixtures::kProgramName, "file ../" + fixtures::kProgramName),
      replaced("file " + fixtures::kProgramName, "file C:" + fixtures::kProgramName),
      replaced("file " + fixtures::kProgramName, "file "),
      replaced("version " + fixtures::kNewerVersion, "version 1.x"),
      replaced(sha_line, "sha256 " + std::string(64, 'A')),    // uppercase hex
      replaced(sha_line, "sha256 " + std::string(62, 'a')),    // too short
      replaced("signature ", "signature 00"),                  // too long
      replaced("file ", "name "),
      good + std::string(kMaxStatementSize, '#'),
  };
  for (const std::string& text : cases) EXPECT_FALSE(ParseReleaseStatement(text)) << text;
}

class ReleaseCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::WriteFile(File(), fixtures::kProgram);
    signature = fixtures::kProgramSig;
  }
  std::string File() const { return dir.File("program.bin"); }
  ReleaseVerdict Check() {
    return CheckRelease(crypto, ThisRelease().public_key, File(), signature, expected);
  }

  fixture::TempDir dir;
  FakePlatform crypto;  // the system's cryptography
  std::optional<std::string> signature;
  ReleaseExpectation expected{fixtures::kProgramName, fixtures::kSignedVersion};
};

TEST_F(ReleaseCheckTest, TakesTheSignedFileOfItsNameAndANewerOrEqualVersion) {
  ReleaseVerdict verdict = Check();
  EXPECT_TRUE(verdict.Valid()) << verdict.reason;
  EXPECT_EQ(verdict.version, fixtures::kNewerVersion);
  expected.minimum_version = fixtures::kNewerVersion;
  EXPECT_TRUE(Check().Valid()) << "the same version";
}

// The signature's r or s below 2^248 is written with a leading zero byte;
// a check that trims or mis-pads it would refuse one genuine release in 128.
TEST_F(ReleaseCheckTest, TakesASignatureWhoseIntegerHasALeadingZeroByte) {
  signature = fixtures::kProgramSigShortInteger;
  std::string numbers = signature->substr(signature->find("signature ") + 10, 128);
  ASSERT_TRUE(numbers.rfind("00", 0) == 0 || numbers.substr(64, 2) == "00") << numbers;
  ReleaseVerdict verdict = Check();
  EXPECT_TRUE(verdict.Valid()) << verdict.reason;
}

TEST_F(ReleaseCheckTest, RefusesEveryFileThatIsNotExactlyASignedRelease) {
  std::string edited = fixtures::kProgramSig;
  edited.replace(edited.find("version ") + 8, fixtures::kNewerVersion.size(), "9.99");
  std::string flipped = fixtures::kProgramSig;
  flipped[flipped.size() - 2] = flipped[flipped.size() - 2] == '0' ? '1' : '0';
  struct Case {
    const char* what;
    std::optional<std::string> signature;
    std::string content;
    ReleaseExpectation expected;
    ReleaseProblem problem;
    const char* reason;
  };
  const ReleaseExpectation normal{fixtures::kProgramName, fixtures::kSignedVersion};
  const Case cases[] = {
      {"no signature file", std::nullopt, fixtures::kProgram, normal, ReleaseProblem::NoSignature,
       "it has no signature file"},
      {"a damaged signature file", "pulsator-release-statement 1\n", fixtures::kProgram, normal,
       ReleaseProblem::DamagedSignature, "its signature file is damaged"},
      {"signed with another key", fixtures::kProgramSigOtherKey, fixtures::kProgram, normal,
       ReleaseProblem::NotTheMakers, "its signature is not the maker's"},
      {"the statement's version edited", edited, fixtures::kProgram, normal,
       ReleaseProblem::NotTheMakers, "its signature is not the maker's"},
      {"the signature changed", flipped, fixtures::kProgram, normal, ReleaseProblem::NotTheMakers,
       "its signature is not the maker's"},
      {"signed for another file", fixtures::kProgramSig, fixtures::kProgram,
       {"Update.exe", fixtures::kSignedVersion}, ReleaseProblem::OtherFile,
       "it is signed as \"" },
      {"an older version", fixtures::kProgramSigOlder, fixtures::kProgram, normal, ReleaseProblem::Older,
       "it is version 1.03, older than version "},
      {"a newer version asked for", fixtures::kProgramSig, fixtures::kProgram,
       {fixtures::kProgramName, fixtures::kNewerVersion + ".1"}, ReleaseProblem::Older, "older than"},
      {"the file altered", fixtures::kProgramSig, fixtures::kProgram + "x", normal,
       ReleaseProblem::Altered, "it differs from the file that was signed"},
      {"the file cut short", fixtures::kProgramSig, fixtures::kProgram.substr(1), normal,
       ReleaseProblem::Altered, "it differs from the file that was signed"},
  };
  for (const Case& c : cases) {
    fixture::WriteFile(File(), c.content);
    signature = c.signature;
    expected = c.expected;
    ReleaseVerdict verdict = Check();
    EXPECT_EQ(verdict.problem, c.problem) << c.what << ": " << verdict.reason;
    EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << c.what << ": " << verdict.reason;
  }
}

TEST_F(ReleaseCheckTest, AFileThatCannotBeReadIsRefused) {
  std::filesystem::remove(File());
  EXPECT_EQ(Check().problem, ReleaseProblem::Unreadable);
}

TEST(SystemSignaturesTest, AKeyOffTheCurveOrAnEmptySignatureNeverVerifies) {
  FakePlatform crypto;
  auto statement = ParseReleaseStatement(fixtures::kProgramSig);
  ASSERT_TRUE(statement);
  const P256PublicKey& key = ThisRelease().public_key;
  EXPECT_TRUE(crypto.VerifyP256Sha256(key, statement->signed_text, statement->signature));
  P256PublicKey off_curve = key;
  off_curve[63] ^= 1;
  EXPECT_FALSE(crypto.VerifyP256Sha256(off_curve, statement->signed_text, statement->signature));
  EXPECT_FALSE(crypto.VerifyP256Sha256(key, statement->signed_text, P256Signature{}));
  EXPECT_FALSE(crypto.VerifyP256Sha256(key, statement->signed_text + " ", statement->signature));
}

TEST(SystemSignaturesTest, HashesAFileAsSha256) {
  fixture::TempDir dir;
  FakePlatform crypto;
  fixture::WriteFile(dir.File("abc"), "abc");
  auto digest = crypto.FileSha256(dir.File("abc"));
  ASSERT_TRUE(digest);
  EXPECT_EQ(HexOf(digest->data(), digest->size()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_FALSE(crypto.FileSha256(dir.File("missing")));
}

}  // namespace
}  // namespace pulsator
