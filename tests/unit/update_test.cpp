// The online update: the updater's command line, fetching the updater when it
// is missing, starting it and ending the tool.
#include "update/online_update.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/product.h"

namespace pulsator {
namespace {

TEST(UpdaterCommandLineTest, IsExact) {
  struct Case { const char* url; const char* file; const char* extra; const char* expected; };
  const Case cases[] = {
      {"https://h/P.exe", "Pulsator.exe", "", "Update.exe [URL]https://h/P.exe [PATH]Pulsator.exe"},
      {"u", "f.exe", "   ", "Update.exe [URL]u [PATH]f.exe"},
      {"u", "f.exe", "x y", "Update.exe [URL]u [PARAM1] x y [PATH]f.exe"},
      {"u", "my tool.exe", "", "Update.exe [URL]u [PATH]my tool.exe"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UpdaterCommandLine({c.url, c.file, "Update.exe", "unused", c.extra}), c.expected);
}

TEST(UpdateAddressesTest, AreHttpsWithTheirPaths) {
  const std::string program = kProgramUrl, updater = kUpdaterUrl;
  EXPECT_EQ(program.rfind("https://", 0), 0u);
  EXPECT_EQ(updater.rfind("https://", 0), 0u);
  EXPECT_EQ(program.substr(program.find('/', 8)), "/Pulsatron/Pulsatron.exe");
  EXPECT_EQ(updater.substr(updater.find('/', 8)), "/Update.exe");
}

class UpdateTest : public fixture::AppTest {
 protected:
  void SetUp() override {
    WriteIni("[Settings]\nDisabledLeft=0\n");
    Start();
  }
  std::string Updater() const { return dir.File("Update.exe"); }
  const std::string kExpectedLine =
      std::string("Update.exe [URL]") + kProgramUrl + " [PATH]Pulsator.exe";
};

TEST_F(UpdateTest, AnExistingUpdaterStartsAtOnceAndTheToolEnds) {
  fixture::WriteFile(Updater(), "old updater");
  EXPECT_THROW(win().web_address_label.RaiseClick(), ProcessEnded);
  EXPECT_TRUE(platform.downloads.empty());
  EXPECT_EQ(platform.started_processes, std::vector<std::string>{kExpectedLine});
  EXPECT_EQ(fixture::ReadFile(Updater()), "old updater");
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(UpdateTest, AMissingUpdaterIsFetchedOverHttpsThenStarted) {
  platform.download = [](const std::string&, const std::string&) { return true; };
  int turns = platform.pending_event_turns;
  EXPECT_THROW(win().web_address_label.RaiseClick(), ProcessEnded);
  ASSERT_EQ(platform.downloads.size(), 1u);
  EXPECT_EQ(platform.downloads[0].first, kUpdaterUrl);
  EXPECT_EQ(platform.downloads[0].second, "Update.exe");
  EXPECT_TRUE(std::filesystem::exists(Updater())) << "into the current directory";
  EXPECT_GT(platform.pending_event_turns, turns) << "the window repaints before it blocks";
  EXPECT_EQ(platform.started_processes, std::vector<std::string>{kExpectedLine});
}

TEST_F(UpdateTest, AFailedDownloadIsReportedAndTheLabelWorksAgain) {
  bool disabled_during_download = false;
  platform.download = [&](const std::string&, const std::string&) {
    disabled_during_download = !win().web_address_label.Enabled();
    return false;
  };
  win().web_address_label.RaiseClick();
  EXPECT_TRUE(disabled_during_download);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Update.exe\r\rDownload Failed! ");
  EXPECT_EQ(platform.messages[0].title, kAppTitle);
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  EXPECT_TRUE(win().web_address_label.Enabled());
  EXPECT_FALSE(platform.ended);
  EXPECT_TRUE(platform.started_processes.empty());
  EXPECT_TRUE(platform.IsRegistered(0, 19)) << "the tool runs on";
}

TEST_F(UpdateTest, AStartedUpdateReleasesAHeldButtonFirst) {
  fixture::WriteFile(Updater(), "");
  platform.PressHotKey(0, 19);  // left channel runs in hold mode
  ASSERT_TRUE(win().left.button_held);
  platform.mouse.clear();
  EXPECT_THROW(win().web_address_label.RaiseClick(), ProcessEnded);
  ASSERT_EQ(platform.mouse.size(), 1u);
  EXPECT_EQ(platform.mouse[0].event, fixture::kLeftUp);
}

TEST_F(UpdateTest, AnUpdaterThatCannotStartKeepsTheToolRunning) {
  fixture::WriteFile(Updater(), "");
  platform.start_process_succeeds = false;
  win().web_address_label.RaiseClick();
  EXPECT_FALSE(platform.ended);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Update.exe could not be started!\rUpdate Cancled!");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  EXPECT_TRUE(win().web_address_label.Enabled());
}

TEST(RunOnlineUpdateTest, AnUpdaterVanishingBetweenTheChecksCancelsTheUpdate) {
  // A platform whose file test sees the downloaded file once, then never again.
  struct Flaky : FakePlatform {
    int checks = 0;
    bool FileExists(const std::string&) override { return ++checks == 2; }
  } platform;
  EXPECT_FALSE(RunOnlineUpdate(platform, {"u", "p.exe", "Update.exe", "d", ""}, nullptr));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Update.exe not found!\rUpdate Cancled!");
  EXPECT_EQ(platform.messages[0].title, "File not found!");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
  EXPECT_TRUE(platform.started_processes.empty());
}

}  // namespace
}  // namespace pulsator
