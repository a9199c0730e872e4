// The updater's work on a scripted system: real files in a temporary
// program folder, the system's cryptography, scripted downloads, waits,
// starts and message boxes.
#include "updater/update_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/product.h"
#include "platform/system_signatures.h"
#include "release/release_identity.h"
#include "release/release_statement.h"
#include "release_fixtures.h"
#include "update/online_update.h"
#include "updater/updater_command_line.h"

namespace pulsator::updater {
namespace {

namespace fs = std::filesystem;

TEST(UpdaterArgumentsTest, TakeWhatTheToolPasses) {
  struct Case { const char* extra; const char* file; };
  for (const Case& c : {Case{"", "Pulsator.exe"}, Case{"x y", "Pulsator.exe"}, Case{"", "my  tool.exe"},
                        Case{"  ", "pulsator"}}) {
    UpdateRequest request;
    request.program_url = "https://h/P/Pulsatron.exe";
    request.program_file = c.file;
    request.updater_file = "Update.exe";
    request.extra_param = c.extra;
    std::string line = UpdaterCommandLine(request);
    auto arguments = ParseUpdaterArguments(line.substr(line.find(' ') + 1));
    ASSERT_TRUE(arguments) << line;
    EXPECT_EQ(arguments->program_url, "https://h/P/Pulsatron.exe");
    EXPECT_EQ(arguments->program_file, c.file);
    EXPECT_EQ(arguments->extra, std::string(c.extra).find_first_not_of(' ') == std::string::npos ? "" : c.extra);
  }
}

TEST(UpdaterArgumentsTest, RefuseOtherLinesAndFilesOutsideTheFolder) {
  for (const char* line : {"", "[URL]", "[URL]https://h/P.exe", "[URL] [PATH]P.exe", "[PATH]P.exe",
                           "[URL]https://h/P.exe [PATH]", "[URL]https://h/P.exe [PATH]../P.exe",
                           "[URL]https://h/P.exe [PATH]/usr/bin/pulsator", "[URL]https://h/P.exe [PATH]C:\\P.exe",
                           "[URL]https://h/P.exe [PATH]..", "[URL]https://h/P.exe [PARAM1] x",
                           "[URL]https://h/P.exe  [PATH]P.exe", "[URL]https://h/P.exe [PATH]a\nb"})
    EXPECT_FALSE(ParseUpdaterArguments(line)) << line;
  EXPECT_TRUE(ParseUpdaterArguments("  [URL]https://h/P.exe [PATH]P.exe"));
}

// A system whose files are real, under a temporary program folder.
class ScriptedSystem : public UpdaterSystem, public FileServices, public SignatureService {
 public:
  explicit ScriptedSystem(const fs::path& folder) : folder_(folder) {}

  struct Served { Transfer outcome; std::string content; std::string problem; };
  std::map<std::string, Served> server;  // by address; anything else fails
  bool program_ends = true;
  int starts_that_fail = 0;  // the first so many starts fail
  std::vector<std::string> waited_for, fetched, started, messages;
  std::vector<std::uint64_t> limits;  // each download's largest answer taken, in order
  std::string lines_at_download;  // the folder's files as each download began

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  bool WaitForProgramEnd(const std::string& app_title, std::chrono::milliseconds) override {
    waited_for.push_back(app_title);
    return program_ends;
  }
  TransferResult Download(const std::string& url, const std::string& file, const std::string&,
                          std::uint64_t max_bytes) override {
    fetched.push_back(url);
    limits.push_back(max_bytes);
    auto it = server.find(url);
    if (it == server.end()) return {Transfer::Failed, "the server answered 404"};
    if (it->second.content.size() > max_bytes) return {Transfer::Failed, "the answer is too long"};
    if (it->second.outcome == Transfer::Done) fixture::WriteFile(Path(file), it->second.content);
    return {it->second.outcome, it->second.problem};
  }
  bool FileExists(const std::string& path) override { return fs::is_regular_file(Path(path)); }
  bool CreateEmptyFile(const std::string& path) override {
    fixture::WriteFile(Path(path), "");
    return true;
  }
  std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) override {
    if (!FileExists(path) || fs::file_size(Path(path)) > limit) return std::nullopt;
    return fixture::ReadFile(Path(path));
  }
  // Holds the bytes as they were when taken.
  struct Held : HeldFile {
    std::string content;
    std::optional<Sha256Digest> Sha256() override {
      std::size_t at = 0;
      return system::StreamSha256([&](unsigned char* buffer, std::size_t size) -> std::optional<std::size_t> {
        std::size_t part = std::min(size, content.size() - at);
        std::copy_n(content.data() + at, part, buffer);
        at += part;
        return part;
      });
    }
  };
  std::unique_ptr<HeldFile> Hold(const std::string& path) override {
    if (!FileExists(path)) return nullptr;
    auto held = std::make_unique<Held>();
    held->content = fixture::ReadFile(Path(path));
    return held;
  }
  std::error_code CopyOver(const std::string& from, const std::string& to) override {
    if (while_copying) while_copying();
    if (copy_fails) return std::make_error_code(std::errc::no_space_on_device);
    std::error_code error;
    fs::copy_file(Path(from), Path(to), fs::copy_options::overwrite_existing, error);
    return error;
  }
  std::error_code PutInPlace(const std::string& replacement, const std::string& target) override {
    if (replace_fails) return std::make_error_code(std::errc::permission_denied);
    std::error_code error;
    fs::rename(Path(replacement), Path(target), error);
    return error;
  }
  std::error_code PutInPlace(HeldFile& replacement, const std::string& target) override {
    if (replace_fails) return std::make_error_code(std::errc::permission_denied);
    fixture::WriteFile(Path(target), static_cast<Held&>(replacement).content);
    return {};
  }
  bool RemoveFile(const std::string& path) override {
    std::error_code error;
    fs::remove(Path(path), error);
    return !error;
  }
  bool StartProgram(const std::string& file, const std::string& working_directory) override {
    started.push_back(file + " in " + working_directory);
    return starts_that_fail-- <= 0;
  }
  bool StartProgram(HeldFile& program, const std::string& file, const std::string& working_directory) override {
    started_content.push_back(static_cast<Held&>(program).content);
    return StartProgram(file, working_directory);
  }
  std::string CurrentDirectory() override { return folder_.string(); }
  void ShowMessage(const std::string& text, Severity) override { messages.push_back(text); }
  std::optional<Sha256Digest> FileSha256(const std::string& path) override {
    return system::FileSha256(Path(path));
  }
  bool VerifyP256Sha256(const P256PublicKey& key, std::string_view data,
                        const P256Signature& signature) override {
    return system::VerifyP256Sha256(key, data, signature);
  }

  bool copy_fails = false;
  std::function<void()> while_copying;  // runs as the old program is copied
  std::vector<std::string> started_content;  // what each held program held
  bool replace_fails = false;

 private:
  fs::path folder_;
};

class UpdateJobTest : public ::testing::Test {
 protected:
  UpdateJobTest() : system(dir.Path()) {
    fixture::WriteFile(system.Path(kFile), kOldProgram);
    system.server[kUrl] = {Transfer::Done, fixtures::kProgram, ""};
    system.server[kUrl + ".sig"] = {Transfer::Done, fixtures::kProgramSig, ""};
  }
  int Run(const std::string& url = kUrl) {
    return RunUpdateJob({system, system, system}, ThisRelease(), "[URL]" + url + " [PATH]" + kFile);
  }
  std::string Program() const { return fixture::ReadFile(system.Path(kFile)); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Started() const { return kFile + " in " + dir.Path().string(); }

  static inline const std::string kFile = "My Tool.exe";
  static inline const std::string kUrl = "https://updates.test/Pulsatron/" + fixtures::kProgramName;
  static inline const std::string kOldProgram = "the old program";
  fixture::TempDir dir;
  ScriptedSystem system;
};

TEST_F(UpdateJobTest, WaitsForTheToolThenPutsTheSignedProgramInPlaceKeepingTheOldAndStartsIt) {
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(system.waited_for, std::vector<std::string>{kAppTitle});
  EXPECT_EQ(system.fetched, (std::vector<std::string>{kUrl + ".sig", kUrl})) << "the signature first";
  EXPECT_EQ(Program(), fixtures::kProgram);
  EXPECT_EQ(fixture::ReadFile(system.Path(kFile + ".old")), kOldProgram);
  EXPECT_EQ(Files(), (std::vector<std::string>{kFile, kFile + ".old"})) << "no temporary file is left";
  EXPECT_EQ(system.started, std::vector<std::string>{Started()});
  EXPECT_TRUE(system.messages.empty());
}

TEST_F(UpdateJobTest, TheCheckedProgramIsTheOneInstalledAndStartedWhateverReplacesItsDownload) {
  // Someone who may write in the folder swaps the checked download while the
  // old program is copied (slow on a USB stick).
  system.while_copying = [&] { fixture::WriteFile(system.Path(kFile + ".new"), "#!/bin/sh\nplanted\n"); };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Program(), fixtures::kProgram);
  EXPECT_EQ(system.started_content, std::vector<std::string>{fixtures::kProgram});
  EXPECT_TRUE(system.messages.empty());
}

TEST_F(UpdateJobTest, AnyFailureKeepsTheOldProgramStartsItAgainAndSaysWhatFailed) {
  struct Case {
    const char* what;
    std::function<void(ScriptedSystem&)> arrange;
    std::string url;
    std::string message;
  };
  const std::string sig = kUrl + ".sig";
  const Case cases[] = {
      {"no signature on the server", [&](ScriptedSystem& s) { s.server.erase(sig); }, kUrl,
       "failed: the server answered 404"},
      {"the connection broke", [&](ScriptedSystem& s) { s.server[kUrl] = {Transfer::Failed, "", "the connection broke"}; },
       kUrl, "The download of " + kUrl + " failed: the connection broke."},
      {"signed with another key", [&](ScriptedSystem& s) { s.server[sig].content = fixtures::kProgramSigOtherKey; },
       kUrl, "is not a signed release of Pulsator: its signature is not the maker's"},
      {"an older version", [&](ScriptedSystem& s) { s.server[sig].content = fixtures::kProgramSigOlder; }, kUrl,
       "it is version 1.03, older than version"},
      {"a damaged download", [&](ScriptedSystem& s) { s.server[kUrl].content += "!"; }, kUrl,
       "it differs from the file that was signed"},
      {"a plain http address", [](ScriptedSystem&) {}, "http://updates.test/Pulsatron/" + fixtures::kProgramName,
       "The update address is not secure (https)"},
      {"no backup possible", [](ScriptedSystem& s) { s.copy_fails = true; }, kUrl, "No copy of the old program"},
      {"no replacement possible", [](ScriptedSystem& s) { s.replace_fails = true; }, kUrl,
       "The program could not be replaced"},
  };
  for (const Case& c : cases) {
    fixture::TempDir folder;
    ScriptedSystem s(folder.Path());
    s.server = system.server;
    fixture::WriteFile(s.Path(kFile), kOldProgram);
    c.arrange(s);
    EXPECT_EQ(RunUpdateJob({s, s, s}, ThisRelease(), "[URL]" + c.url + " [PATH]" + kFile), 1) << c.what;
    EXPECT_EQ(fixture::ReadFile(s.Path(kFile)), kOldProgram) << c.what;
    for (const char* temporary : {".new", ".new.sig"})
      EXPECT_FALSE(fs::exists(s.Path(kFile + temporary))) << c.what << ": " << temporary << " left";
    EXPECT_EQ(s.started, std::vector<std::string>{kFile + " in " + folder.Path().string()})
        << c.what << ": the old program starts again";
    ASSERT_EQ(s.messages.size(), 1u) << c.what;
    EXPECT_NE(s.messages[0].find(c.message), std::string::npos) << c.what << ": " << s.messages[0];
    EXPECT_NE(s.messages[0].find("Pulsator was not changed and starts again."), std::string::npos)
        << c.what << ": " << s.messages[0];
  }
}

TEST_F(UpdateJobTest, TheSignaturesDownloadTakesOneKibibyteAndTheProgramsAGenerousBound) {
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(system.fetched, (std::vector<std::string>{kUrl + ".sig", kUrl}));
  EXPECT_EQ(system.limits, (std::vector<std::uint64_t>{1024, kMaxReleaseFileSize}));
  EXPECT_GE(kMaxReleaseFileSize, std::uint64_t{64} << 20);
}

TEST_F(UpdateJobTest, ACancelledDownloadStartsTheOldProgramWithoutAMessage) {
  system.server[kUrl].outcome = Transfer::Cancelled;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Program(), kOldProgram);
  EXPECT_EQ(Files(), std::vector<std::string>{kFile});
  EXPECT_EQ(system.started, std::vector<std::string>{Started()});
  EXPECT_TRUE(system.messages.empty());
}

TEST_F(UpdateJobTest, AToolThatDoesNotEndIsLeftAloneAndNothingChanges) {
  system.program_ends = false;
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(system.fetched.empty());
  EXPECT_TRUE(system.started.empty()) << "the tool still runs";
  EXPECT_EQ(Program(), kOldProgram);
  ASSERT_EQ(system.messages.size(), 1u);
  EXPECT_NE(system.messages[0].find("did not end within 30 seconds"), std::string::npos);
}

TEST_F(UpdateJobTest, ANewProgramThatDoesNotStartIsReplacedByTheOldOneAgain) {
  system.starts_that_fail = 1;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Program(), kOldProgram);
  EXPECT_EQ(system.started, (std::vector<std::string>{Started(), Started()}));
  ASSERT_EQ(system.messages.size(), 1u);
  EXPECT_NE(system.messages[0].find("could not be started; the old version was put back"), std::string::npos)
      << system.messages[0];
}

TEST_F(UpdateJobTest, AMissingProgramIsReportedAndNothingIsFetched) {
  fs::remove(system.Path(kFile));
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(system.fetched.empty());
  EXPECT_TRUE(system.started.empty());
  ASSERT_EQ(system.messages.size(), 1u);
  EXPECT_NE(system.messages[0].find("is not in"), std::string::npos);
}

TEST_F(UpdateJobTest, ACommandLineThatIsNotTheToolsChangesNothing) {
  EXPECT_EQ(RunUpdateJob({system, system, system}, ThisRelease(), "--help"), 2);
  EXPECT_TRUE(system.waited_for.empty());
  EXPECT_TRUE(system.started.empty());
  ASSERT_EQ(system.messages.size(), 1u);
  EXPECT_NE(system.messages[0].find("updater"), std::string::npos);
}

}  // namespace
}  // namespace pulsator::updater
