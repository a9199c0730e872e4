// The single-instance folder and the message a second start sends.
#include "platform/linux/instance/qt_instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pulsator::qt {
namespace {

namespace fs = std::filesystem;
constexpr uid_t kNobody = 65534;

class PrivateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pulsator-instance-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    chmod(base_.c_str(), 01777);  // as /tmp: anyone may make a folder here
  }
  void TearDown() override { fs::remove_all(base_); }

  // Runs a shell command as another user, as that user planting a folder would.
  static bool AsNobody(const std::string& command) {
    std::string line = "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '" + command + "'";
    return std::system(line.c_str()) == 0;
  }

  std::string base_;
};

TEST_F(PrivateFolderTest, AMissingFolderIsMadeForOurUserAlone) {
  std::string folder = base_ + "/pulsator-" + std::to_string(getuid());
  EXPECT_EQ(CheckPrivateFolder(folder, getuid(), true), "");
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_EQ(CheckPrivateFolder(folder, getuid(), true), "") << "made once, then found";
}

TEST_F(PrivateFolderTest, AFolderOthersCouldUseIsRefused) {
  std::string ours = base_ + "/ours";
  ASSERT_EQ(mkdir(ours.c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::string make;  // shell command run in the base folder
    std::string expected_start;
  };
  const Case cases[] = {
      {"open to the group and others", "mkdir -m 0755 f", "is open to other users (mode 0755)"},
      {"writable by anyone", "mkdir -m 0777 f", "is open to other users (mode 0777)"},
      {"a symbolic link to our own folder", "ln -s ours f", "is a symbolic link"},
      {"a file", "touch f && chmod 0600 f", "is not a folder"},
  };
  for (const Case& c : cases) {
    std::string folder = base_ + "/f";
    ASSERT_EQ(std::system(("cd " + base_ + " && " + c.make).c_str()), 0) << c.what;
    EXPECT_EQ(CheckPrivateFolder(folder, getuid(), true), c.expected_start) << c.what;
    fs::remove(folder);
  }
}

TEST_F(PrivateFolderTest, AFolderPlantedByAnotherUserIsRefused) {
  if (getuid() == kNobody) GTEST_SKIP() << "runs as the other user itself";
  std::string folder = base_ + "/pulsator-" + std::to_string(getuid());
  if (!AsNobody("mkdir -m 0700 " + folder)) GTEST_SKIP() << "cannot act as another user here";
  EXPECT_EQ(CheckPrivateFolder(folder, getuid(), true),
            "belongs to another user (uid " + std::to_string(kNobody) + ")");
}

TEST(InstanceFolderTest, WithoutARuntimeFolderTheTemporaryFolderHoldsOursAndNothingElse) {
  char pattern[] = "/tmp/pulsator-instance-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string base = pattern;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string saved_runtime = runtime ? runtime : "";
  const char* tmp = std::getenv("TMPDIR");
  std::string saved_tmp = tmp ? tmp : "";

  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", base.c_str(), 1);
  std::string problem;
  std::optional<std::string> folder = InstanceFolder(problem);
  EXPECT_EQ(folder, base + "/pulsator-" + std::to_string(getuid())) << problem;
  // A runtime folder that is not private is passed over, too.
  std::string open_runtime = base + "/runtime";
  ASSERT_EQ(mkdir(open_runtime.c_str(), 0755), 0);
  setenv("XDG_RUNTIME_DIR", open_runtime.c_str(), 1);
  EXPECT_EQ(InstanceFolder(problem), folder);
  chmod(open_runtime.c_str(), 0700);
  EXPECT_EQ(InstanceFolder(problem), open_runtime);
  // Our folder opened up: no folder at all, and why.
  unsetenv("XDG_RUNTIME_DIR");
  chmod(folder->c_str(), 0777);
  problem.clear();
  EXPECT_EQ(InstanceFolder(problem), std::nullopt);
  EXPECT_EQ(problem, *folder + " is open to other users (mode 0777)");

  if (runtime) setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
  if (tmp)
    setenv("TMPDIR", saved_tmp.c_str(), 1);
  else
    unsetenv("TMPDIR");
  fs::remove_all(base);
}

TEST(ActivationMessageTest, ARequestArrivesAsSent) {
  struct Case {
    const char* what;
    ActivationRequest sent;
    ActivationRequest read;
  };
  const Case cases[] = {
      {"a time stamp", {123456, ""}, {123456, ""}},
      {"a launcher's id", {77, "kde-launch/pulsator/42-0-host_TIME77"}, {77, "kde-launch/pulsator/42-0-host_TIME77"}},
      {"an id with a line break is not passed on", {5, "evil\nline"}, {5, ""}},
  };
  for (const Case& c : cases) {
    std::optional<ActivationRequest> read = ParseActivationMessage(ActivationMessage(c.sent));
    ASSERT_TRUE(read) << c.what;
    EXPECT_EQ(read->time, c.read.time) << c.what;
    EXPECT_EQ(read->startup_id, c.read.startup_id) << c.what;
  }
  // An older copy's plain request still activates.
  ASSERT_TRUE(ParseActivationMessage("activate\n"));
  EXPECT_EQ(ParseActivationMessage("activate\n")->time, 0u);
  EXPECT_FALSE(ParseActivationMessage("hello\n"));
}

TEST(ActivationMessageTest, TheLaunchTimeIsReadFromTheStartupId) {
  EXPECT_EQ(LaunchTimeOf("xfce4-panel/|usr|bin|pulsator/1234-0-host_TIME98765"), 98765u);
  EXPECT_EQ(LaunchTimeOf("gnome-shell/pulsator/1234-0-host_TIME0"), 0u);
  EXPECT_EQ(LaunchTimeOf("no-time-here"), 0u);
  EXPECT_EQ(LaunchTimeOf("bad_TIME12x"), 0u);
  EXPECT_EQ(LaunchTimeOf(""), 0u);
}

TEST(InstanceSocketTest, ARequestLongerThanTheCapIsDroppedAndItsConnectionClosed) {
  int argc = 1;
  char name[] = "instance_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  char pattern[] = "/tmp/pulsator-socket-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  std::string saved_runtime = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", pattern, 1);

  InstanceGuard guard;
  std::vector<ActivationRequest> heard;
  guard.on_activate = [&](const ActivationRequest& request) { heard.push_back(request); };
  ASSERT_FALSE(guard.AnotherRunning("Socket Test"));
  struct Case {
    const char* what;
    std::size_t id_length;
    bool heard;
  };
  for (const Case& c : {Case{"a request within the cap", 100, true},
                        Case{"a request past the cap", 10 * kMaxActivationMessage, false}}) {
    heard.clear();
    QLocalSocket client;
    client.connectToServer(QString::fromStdString(InstancePath(pattern, "Socket Test", ".sock")));
    ASSERT_TRUE(client.waitForConnected(2000)) << c.what;
    client.write(QByteArray::fromStdString(ActivationMessage({7, std::string(c.id_length, 'x')})));
    QElapsedTimer waited;
    waited.start();
    while (heard.empty() && client.state() == QLocalSocket::ConnectedState && waited.elapsed() < 5000) {
      client.waitForBytesWritten(10);
      app.processEvents(QEventLoop::AllEvents, 10);
      client.waitForDisconnected(1);
    }
    EXPECT_EQ(heard.size(), c.heard ? 1u : 0u) << c.what;
    if (!c.heard) {
      EXPECT_NE(client.state(), QLocalSocket::ConnectedState) << c.what << ": still connected";
    }
    client.abort();
  }

  if (saved)
    setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace pulsator::qt
