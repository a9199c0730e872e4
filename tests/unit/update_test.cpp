// The online update: the updater's command line, a signed updater beside the
// program started at once, a missing or unsigned one fetched (with its
// signature) in the background while the window works on, starting it in the
// program's folder and ending the tool; the installed copy's maker's page.
#include "update/online_update.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/product.h"
#include "release/release_check.h"
#include "release/release_identity.h"
#include "release/release_statement.h"
#include "release_fixtures.h"

namespace pulsator {
namespace {

UpdateRequest Request(const std::string& program_url, const std::string& program_file,
                      const std::string& updater_file, const std::string& updater_url,
                      const std::string& extra, const std::string& folder = "") {
  UpdateRequest request;
  request.program_url = program_url;
  request.program_file = program_file;
  request.updater_file = updater_file;
  request.updater_url = updater_url;
  request.extra_param = extra;
  request.program_folder = folder;
  return request;
}

TEST(UpdaterCommandLineTest, IsExact) {
  struct Case { const char* url; const char* file; const char* extra; const char* expected; };
  const Case cases[] = {
      {"https://h/P.exe", "Pulsator.exe", "", "Update.exe [URL]https://h/P.exe [PATH]Pulsator.exe"},
      {"u", "f.exe", "   ", "Update.exe [URL]u [PATH]f.exe"},
      {"u", "f.exe", "x y", "Update.exe [URL]u [PARAM1] x y [PATH]f.exe"},
      {"u", "my tool.exe", "", "Update.exe [URL]u [PATH]my tool.exe"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UpdaterCommandLine(Request(c.url, c.file, "Update.exe", "unused", c.extra)), c.expected);
}

TEST(UpdateAddressesTest, AreHttpsBelowTheConfiguredServer) {
  const ReleaseIdentity release = ConfiguredRelease();
  EXPECT_EQ(release.base_address.rfind("https://", 0), 0u);
  EXPECT_NE(release.base_address.back(), '/');
  EXPECT_EQ(release.program_path.rfind("/Pulsatron/", 0), 0u);
  EXPECT_EQ(PublishedName(release.base_address + release.program_path), fixtures::kProgramName);
  EXPECT_EQ(PublishedName(release.base_address + release.updater_path), fixtures::kUpdaterName);
  EXPECT_EQ(release.version, fixtures::kSignedVersion);
}

class UpdateTest : public fixture::AppTest {
 protected:
  void SetUp() override {
    WriteIni("[Settings]\nDisabledLeft=0\n");
    Start();
    // The server: the signed updater and its signature.
    platform.download = [this](const std::string& url, const std::string& file) {
      auto served = served_.find(url);
      if (served == served_.end()) return false;
      fixture::WriteFile(file, served->second);
      return true;
    };
    served_[UpdaterUrl()] = fixtures::kUpdater;
    served_[UpdaterUrl() + ".sig"] = fixtures::kUpdaterSig;
  }
  static std::string UpdaterUrl() { return ThisRelease().base_address + ThisRelease().updater_path; }
  std::string Updater() const { return dir.File(ThisRelease().updater_file); }
  std::string Signature() const { return Updater() + ".sig"; }
  void PlantUpdater(const std::string& content, const std::string& signature) {
    fixture::WriteFile(Updater(), content);
    if (!signature.empty()) fixture::WriteFile(Signature(), signature);
  }
  std::string ExpectedLine() const {
    const ReleaseIdentity& release = ThisRelease();
    return release.updater_file + " [URL]" + release.base_address + release.program_path +
           " [PATH]Pulsator.exe";
  }
  std::string ProgramFolder() { return win().program_folder; }

  std::map<std::string, std::string> served_;
};

TEST_F(UpdateTest, ASignedUpdaterStartsAtOnceInTheProgramsFolderAndTheToolEnds) {
  PlantUpdater(fixtures::kUpdater, fixtures::kUpdaterSig);
  EXPECT_THROW(win().web_address_label.RaiseClick(), ProcessEnded);
  EXPECT_TRUE(platform.downloads.empty());
  EXPECT_EQ(platform.started_processes, std::vector<std::string>{ExpectedLine()});
  EXPECT_EQ(platform.started_in, std::vector<std::string>{ProgramFolder()});
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(UpdateTest, AMissingUpdaterIsFetchedWithItsSignatureWhileTheWindowWorksOn) {
  EXPECT_FALSE(std::filesystem::exists(Updater()));
  win().web_address_label.RaiseClick();
  EXPECT_FALSE(win().web_address_label.Enabled());
  // The download takes its time; meanwhile the loop runs: a hot key starts
  // the left channel, whose ticks click on.
  platform.Advance(platform.download_time / 2);
  ASSERT_TRUE(platform.PressHotKey(0, VirtualKey{19}));
  platform.mouse.clear();
  platform.Advance(platform.download_time / 2 - 1);
  EXPECT_GE(platform.mouse.size(), 2u) << "the ticks stop while the download runs";
  EXPECT_TRUE(platform.started_processes.empty());
  EXPECT_THROW(platform.Advance(2 * platform.download_time), ProcessEnded);
  ASSERT_EQ(platform.downloads.size(), 2u);
  EXPECT_EQ(platform.downloads[0], std::make_pair(UpdaterUrl() + ".sig", Signature()));
  EXPECT_EQ(platform.downloads[1], std::make_pair(UpdaterUrl(), Updater()));
  EXPECT_EQ(fixture::ReadFile(Updater()), fixtures::kUpdater) << "beside the program";
  EXPECT_EQ(platform.started_processes, std::vector<std::string>{ExpectedLine()});
  EXPECT_EQ(platform.started_in, std::vector<std::string>{ProgramFolder()});
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(UpdateTest, AFailedDownloadIsReportedLeavesNothingAndTheLabelWorksAgain) {
  served_.erase(UpdaterUrl());
  win().web_address_label.RaiseClick();
  platform.Advance(3 * platform.download_time);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, ThisRelease().updater_file + "\r\rDownload Failed! ");
  EXPECT_EQ(platform.messages[0].title, kAppTitle);
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  EXPECT_FALSE(std::filesystem::exists(Updater()));
  EXPECT_FALSE(std::filesystem::exists(Signature())) << "a signature alone is no use";
  EXPECT_TRUE(win().web_address_label.Enabled());
  EXPECT_FALSE(platform.ended);
  EXPECT_TRUE(platform.started_processes.empty());
  EXPECT_TRUE(platform.IsRegistered(0, VirtualKey{19})) << "the tool runs on";
}

TEST_F(UpdateTest, AnOversizedSignatureFailsAsItDownloadsAndNothingIsLeft) {
  // Padded past the kibibyte a statement may have: cut off, not checked.
  served_[UpdaterUrl() + ".sig"] = fixtures::kUpdaterSig + std::string(1025 - fixtures::kUpdaterSig.size(), '\n');
  win().web_address_label.RaiseClick();
  platform.Advance(3 * platform.download_time);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, ThisRelease().updater_file + "\r\rDownload Failed! ");
  EXPECT_FALSE(std::filesystem::exists(Signature()));
  EXPECT_FALSE(std::filesystem::exists(Updater()));
  EXPECT_EQ(platform.downloads.size(), 1u) << "the updater was fetched without its signature";
  // The signature's cap is the kibibyte a statement may have; the updater's
  // is far larger.
  served_[UpdaterUrl() + ".sig"] = fixtures::kUpdaterSig;
  platform.messages.clear();
  platform.download_limits.clear();
  win().web_address_label.RaiseClick();
  EXPECT_THROW(platform.Advance(3 * platform.download_time), ProcessEnded);
  EXPECT_TRUE(platform.messages.empty()) << platform.messages[0].text;
  EXPECT_EQ(platform.download_limits, (std::vector<std::uint64_t>{1024, kMaxReleaseFileSize}));
}

TEST_F(UpdateTest, EveryWayOutDuringTheDownloadLeavesNoFileOfTheUpdateBehind) {
  struct Case { const char* way; std::function<void(MainWindow&)> quit; };
  const Case cases[] = {
      {"Exit", [](MainWindow& w) { w.exit_button.RaiseClick(); }},
      {"closing the window", [](MainWindow& w) { w.Window().Unload(); }},
      {"the system's request", [this](MainWindow&) { platform.AskToQuit(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    Restart();
    Start();
    win().web_address_label.RaiseClick();
    // The signature is in; the updater is on its way.
    platform.Advance(platform.download_time + platform.download_time / 2);
    ASSERT_TRUE(std::filesystem::exists(Signature()));
    EXPECT_THROW(c.quit(win()), ProcessEnded);
    EXPECT_FALSE(std::filesystem::exists(Signature()));
    EXPECT_NO_THROW(platform.Advance(3 * platform.download_time)) << "the update ran on after the end";
    EXPECT_FALSE(std::filesystem::exists(Updater()));
    EXPECT_FALSE(std::filesystem::exists(Signature()));
    EXPECT_TRUE(platform.started_processes.empty());
    platform.ended = false;
  }
}

TEST_F(UpdateTest, APlantedStaleOrDamagedUpdaterIsNeverRunButFetchedAgain) {
  struct Case { const char* what; std::string content, signature; const char* reason; };
  const Case cases[] = {
      {"unsigned", "#!/bin/sh\nplanted\n", "", "it has no signature file"},
      {"signed with another key", fixtures::kUpdater, fixtures::kUpdaterSigOtherKey,
       "its signature is not the maker's"},
      {"an older version", fixtures::kUpdater, fixtures::kUpdaterSigOlder, "older than version"},
      {"damaged", fixtures::kUpdater.substr(3), fixtures::kUpdaterSig, "differs from the file that was signed"},
  };
  for (const Case& c : cases) {
    platform.messages.clear();
    platform.downloads.clear();
    platform.started_processes.clear();
    PlantUpdater(c.content, c.signature);
    win().web_address_label.RaiseClick();
    ASSERT_EQ(platform.messages.size(), 1u) << c.what;
    EXPECT_NE(platform.messages[0].text.find(ThisRelease().updater_file + " is not a signed release of Pulsator: "),
              std::string::npos) << c.what << ": " << platform.messages[0].text;
    EXPECT_NE(platform.messages[0].text.find(c.reason), std::string::npos) << c.what << ": " << platform.messages[0].text;
    EXPECT_NE(platform.messages[0].text.find("a new copy is downloaded"), std::string::npos) << c.what;
    EXPECT_TRUE(platform.started_processes.empty()) << c.what << ": started before the download";
    EXPECT_THROW(platform.Advance(3 * platform.download_time), ProcessEnded) << c.what;
    EXPECT_EQ(platform.downloads.size(), 2u) << c.what;
    EXPECT_EQ(fixture::ReadFile(Updater()), fixtures::kUpdater) << c.what;
    EXPECT_EQ(platform.started_processes, std::vector<std::string>{ExpectedLine()}) << c.what;
    platform.ended = false;
  }
}

TEST_F(UpdateTest, AnUnsignedUpdaterFromTheServerIsDeletedAndNothingStarts) {
  for (const std::string& signature : {fixtures::kUpdaterSigOtherKey, std::string("nonsense\n")}) {
    platform.messages.clear();
    served_[UpdaterUrl() + ".sig"] = signature;
    win().web_address_label.RaiseClick();
    platform.Advance(3 * platform.download_time);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find(" from the server is not a signed release of Pulsator: "),
              std::string::npos) << platform.messages[0].text;
    EXPECT_NE(platform.messages[0].text.find("nothing was started"), std::string::npos);
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
    EXPECT_FALSE(std::filesystem::exists(Updater()));
    EXPECT_FALSE(std::filesystem::exists(Signature()));
    EXPECT_TRUE(platform.started_processes.empty());
    EXPECT_TRUE(win().web_address_label.Enabled());
  }
}

TEST_F(UpdateTest, RunningChannelsClickOnThroughTheDownloadAndAfterItFails) {
  served_.erase(UpdaterUrl());
  WriteIni("[Settings]\nDisabledLeft=0\nLeftButtonHold=1\n");
  Restart();
  Start();
  platform.PressHotKey(0, VirtualKey{19});  // the left channel in hold mode
  ASSERT_TRUE(win().left.button_held);
  const std::string title = win().Window().Caption();
  platform.mouse.clear();
  win().web_address_label.RaiseClick();
  EXPECT_TRUE(win().left.Running()) << "the click stopped the channel";
  EXPECT_TRUE(win().left.button_held);
  EXPECT_EQ(win().Window().Caption(), title);
  platform.Advance(platform.download_time);
  EXPECT_GE(platform.mouse.size(), 4u) << "no ticks while the download runs";
  platform.Advance(3 * platform.download_time);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, ThisRelease().updater_file + "\r\rDownload Failed! ");
  EXPECT_TRUE(win().left.Running()) << "the failed download stopped the channel";
  EXPECT_TRUE(win().left.button_held);
  EXPECT_TRUE(platform.IsRegistered(0, VirtualKey{19}));
  // The hot key still stops it.
  platform.PressHotKey(0, VirtualKey{19});
  EXPECT_FALSE(win().left.Running());
  EXPECT_EQ(platform.mouse.back().event, fixture::kLeftUp);
}

// Left runs in hold mode; right runs in hold mode and had its box cleared
// while running, so its hot key no longer reaches it.
TEST_F(UpdateTest, AsTheToolEndsForTheUpdaterItLetsGoOfTheHotKeysAndEveryHeldButton) {
  for (bool fetched : {false, true}) {
    SCOPED_TRACE(fetched ? "a fetched updater" : "the updater beside the program");
    std::filesystem::remove(Updater());
    std::filesystem::remove(Signature());
    if (!fetched) PlantUpdater(fixtures::kUpdater, fixtures::kUpdaterSig);
    WriteIni("[Settings]\nDisabledLeft=0\nDisabledRight=0\nLeftButtonHold=1\nRightButtonHold=1\n");
    Restart();
    Start();
    ASSERT_TRUE(platform.PressHotKey(0, VirtualKey{19}));
    ASSERT_TRUE(platform.PressHotKey(0, VirtualKey{35}));
    win().right.enable_box.SetValue(0);
    win().right.enable_box.RaiseClick();
    ASSERT_TRUE(win().right.Running());
    ASSERT_TRUE(win().left.button_held && win().right.button_held);
    platform.mouse.clear();
    platform.ended = false;
    // The tool lets go after the updater has started: it runs on when the
    // updater cannot start.
    std::vector<std::pair<ButtonEvent, std::size_t>> sent;  // with the processes started by then
    platform.on_mouse = [&](const FakePlatform::MouseRecord& m) {
      sent.emplace_back(m.event, platform.started_processes.size());
    };
    if (fetched) {
      win().web_address_label.RaiseClick();
      EXPECT_THROW(platform.Advance(3 * platform.download_time), ProcessEnded);
    } else {
      EXPECT_THROW(win().web_address_label.RaiseClick(), ProcessEnded);
    }
    platform.on_mouse = nullptr;
    ASSERT_EQ(platform.started_processes.size(), 1u);
    EXPECT_FALSE(platform.IsRegistered(0, VirtualKey{19})) << "the left hot key stays taken";
    EXPECT_FALSE(platform.IsRegistered(0, VirtualKey{35})) << "the right hot key stays taken";
    ASSERT_GE(sent.size(), 2u);
    using Sent = std::pair<ButtonEvent, std::size_t>;
    EXPECT_EQ(std::vector<Sent>(sent.end() - 2, sent.end()),
              (std::vector<Sent>{{fixture::kLeftUp, 1}, {fixture::kRightUp, 1}}));
    platform.started_processes.clear();
  }
}

TEST_F(UpdateTest, AButtonHeldWhenTheUpdaterStartsIsLetGoBeforeTheEnd) {
  WriteIni("[Settings]\nDisabledLeft=0\nLeftButtonHold=1\n");
  Restart();
  Start();
  win().web_address_label.RaiseClick();
  platform.Advance(platform.download_time / 2);
  platform.PressHotKey(0, VirtualKey{19});  // started again during the download
  ASSERT_TRUE(win().left.button_held);
  platform.mouse.clear();
  EXPECT_THROW(platform.Advance(3 * platform.download_time), ProcessEnded);
  ASSERT_FALSE(platform.mouse.empty());
  EXPECT_EQ(platform.mouse.back().event, fixture::kLeftUp);
}

TEST_F(UpdateTest, AnUpdaterThatCannotStartKeepsTheToolRunning) {
  PlantUpdater(fixtures::kUpdater, fixtures::kUpdaterSig);
  platform.start_process_succeeds = false;
  win().web_address_label.RaiseClick();
  EXPECT_FALSE(platform.ended);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text,
            ThisRelease().updater_file + " could not be started!\rUpdate Cancled!");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  EXPECT_TRUE(win().web_address_label.Enabled());
}

TEST_F(UpdateTest, TheInstalledProgramOpensTheMakersPageInsteadAndSaysSo) {
  PlantUpdater(fixtures::kUpdater, fixtures::kUpdaterSig);
  platform.installed_by_package_manager = true;
  for (bool opens : {true, false}) {
    platform.messages.clear();
    platform.opened_pages.clear();
    platform.open_web_page_succeeds = opens;
    win().web_address_label.RaiseClick();
    EXPECT_EQ(platform.opened_pages, std::vector<std::string>{kMakerPage});
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("installed by the system's package manager, which also updates it"),
              std::string::npos);
    EXPECT_NE(platform.messages[0].text.find(opens ? "opens in your web browser" : "No web browser could be opened"),
              std::string::npos) << platform.messages[0].text;
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Information);
    platform.Advance(3 * platform.download_time);
    EXPECT_TRUE(platform.downloads.empty());
    EXPECT_TRUE(platform.started_processes.empty());
    EXPECT_TRUE(win().web_address_label.Enabled());
  }
}

TEST(OnlineUpdateTest, APlainHttpAddressIsRefusedBeforeAnythingIsFetched) {
  fixture::TempDir dir;
  FakePlatform platform;
  OnlineUpdate update(platform, platform, platform, platform, platform);
  bool finished = false;
  for (auto [program, updater] : {std::pair{"http://h/P.exe", "https://h/Update.exe"},
                                  std::pair{"https://h/P.exe", "http://h/Update.exe"}}) {
    platform.messages.clear();
    update.Start(Request(program, "P.exe", "Update.exe", updater, "", dir.Path().string() + "/"),
                 [&] { finished = true; });
    EXPECT_TRUE(finished);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("is not secure (https)"), std::string::npos);
    EXPECT_TRUE(platform.downloads.empty());
    EXPECT_TRUE(platform.started_processes.empty());
  }
}

TEST(OnlineUpdateTest, AnUpdaterVanishingBeforeItsStartCancelsTheUpdate) {
  // The download succeeds, but the file is never there to be found.
  struct Vanishing : FakePlatform {
    bool FileExists(const std::string&) override { return false; }
  } platform;
  platform.download = [](const std::string&, const std::string&) { return true; };
  fixture::TempDir dir;
  OnlineUpdate update(platform, platform, platform, platform, platform);
  bool finished = false;
  update.Start(Request("https://h/P.exe", "p.exe", "Update.exe", "https://h/Update.exe", "",
                       dir.Path().string() + "/"),
               [&] { finished = true; });
  platform.Advance(3 * platform.download_time);
  EXPECT_TRUE(finished);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Update.exe not found!\rUpdate Cancled!");
  EXPECT_EQ(platform.messages[0].title, "File not found!");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  EXPECT_TRUE(platform.started_processes.empty());
}

}  // namespace
}  // namespace pulsator
