// The settings file's writes through the POSIX steps, as the system really
// refuses them: as an unprivileged user (root ignores permissions, so a root
// run does the writes in a child that has become "nobody") and on a file
// system that is full (a small tmpfs, mounted when the test may).
#include "platform/linux/posix/posix_file_steps.h"

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "failing_file_steps.h"
#include "platform/portable/profile_file.h"

namespace pulsator::posix {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

ino_t Inode(const std::string& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 ? s.st_ino : 0;
}

mode_t Mode(const std::string& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 ? (s.st_mode & 07777) : 0;
}

struct Unprivileged {
  uid_t uid;
  gid_t gid;
};

// The user the writes run as: "nobody" when we are root, else ourselves.
std::optional<Unprivileged> WriterUser() {
  if (geteuid() != 0) return Unprivileged{geteuid(), getegid()};
  const passwd* user = getpwnam("nobody");
  if (!user) return std::nullopt;
  return Unprivileged{user->pw_uid, user->pw_gid};
}

// Runs `write` as the writer user and returns its error code's value (0 for
// none). As root it runs in a child that drops every privilege first.
int RunAsWriter(const std::function<std::error_code()>& write) {
  if (geteuid() != 0) return write().value();
  auto user = WriterUser();
  pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0) _exit(255);
    _exit(write().value() & 0xff);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh folder, given to the writer user; removed with its content.
class Folder {
 public:
  Folder() {
    static std::atomic<unsigned> counter{0};
    path_ = fs::temp_directory_path() /
            ("pulsator-posix-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(path_);
    chmod(path_.c_str(), 0755);
  }
  ~Folder() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    chmod(path_.c_str(), 0755);
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Path() const { return path_.string(); }
  // A tmpfs of `bytes` on the folder; false where the test may not mount.
  bool MountSmallFileSystem(int bytes) {
    std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    return mounted_;
  }
  // Owned by the writer user; `writable` for it or not.
  void GiveToWriter(const std::string& path, bool writable, mode_t file_mode) {
    auto user = WriterUser();
    if (chown(path.c_str(), user->uid, user->gid) != 0) ADD_FAILURE() << "chown " << path;
    chmod(path.c_str(), writable ? file_mode : (file_mode & ~0222));
  }
  int Entries() const { return static_cast<int>(std::distance(fs::directory_iterator(path_), {})); }

 private:
  fs::path path_;
  bool mounted_ = false;
};

const std::string kOld = "; mine\n[Settings]\nA=1\nB=old\n[Other]\nX=9\n";

std::error_code Save(const std::string& path, const std::string& value) {
  PosixFileSteps steps;
  return portable::WriteProfileStrings("Settings", {{"B", value}}, path, steps);
}

TEST(PosixFileSteps, WhatAnUnprivilegedUserMayWrite) {
  if (!WriterUser()) GTEST_SKIP() << "no user \"nobody\" to write as";
  struct Case {
    const char* what;
    bool folder_writable;
    bool file_writable;  // for the writer user
    bool file_owned_by_writer;
    int expected_error;
    bool same_inode;  // written in place rather than replaced
  } cases[] = {
      {"folder and file writable: replaced", true, true, true, 0, false},
      {"folder closed, file writable: written in place", false, true, true, 0, true},
      {"file read-only in an open folder: refused", true, false, true, EACCES, true},
      {"another user's file in an open folder: refused", true, false, false, EACCES, true},
      {"neither writable: refused", false, false, true, EACCES, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    std::string path = folder.File("pulsator.ini");
    WriteFile(path, kOld);
    if (c.file_owned_by_writer) folder.GiveToWriter(path, c.file_writable, 0640);
    else chmod(path.c_str(), 0644);  // root's, readable by all
    folder.GiveToWriter(folder.Path(), c.folder_writable, 0755);
    ino_t before = Inode(path);
    mode_t mode = Mode(path);

    EXPECT_EQ(RunAsWriter([&] { return Save(path, "new"); }), c.expected_error);
    std::string expected = kOld;
    if (c.expected_error == 0) expected.replace(expected.find("B=old"), 5, "B=new");
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(Inode(path) == before, c.same_inode);
    EXPECT_EQ(Mode(path), mode) << "the file keeps its permissions";
    EXPECT_EQ(folder.Entries(), 1) << "nothing left beside the file";
  }
}

TEST(PosixFileSteps, AFullDiskLeavesTheOldFileAsItWas) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  Folder folder;
  if (!folder.MountSmallFileSystem(64 * 1024))
    GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
  std::string path = folder.File("pulsator.ini");
  WriteFile(path, kOld);
  // Fill what is left, so that the new file finds no room part-way.
  {
    std::ofstream filler(folder.File("filler"), std::ios::binary);
    std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  std::string value(8000, 'v');  // more than any page left
  EXPECT_EQ(Save(path, value), std::make_error_code(std::errc::no_space_on_device));
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(folder.Entries(), 2) << "no new file left beside it";

  // In place (the folder takes no new file) the room is reserved before
  // anything is overwritten.
  if (!WriterUser()) return;
  folder.GiveToWriter(path, true, 0644);
  folder.GiveToWriter(folder.Path(), false, 0755);
  EXPECT_EQ(RunAsWriter([&] { return Save(path, value); }), ENOSPC);
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(folder.Entries(), 2);
}

TEST(PosixFileSteps, AReplacedFileKeepsItsPermissionsWhateverTheUmask) {
  Folder folder;
  std::string path = folder.File("pulsator.ini");
  WriteFile(path, kOld);
  chmod(path.c_str(), 0664);
  mode_t old_mask = umask(077);
  EXPECT_FALSE(Save(path, "new"));
  umask(old_mask);
  EXPECT_EQ(Mode(path), 0664u);
  EXPECT_NE(ReadFile(path).find("B=new\n"), std::string::npos);
}

// The failures the portable tests give the standard library's steps, here
// over the POSIX steps the program uses.
TEST(PosixFileSteps, AFailedStepLeavesTheOldFileExactlyAsItWasAndNothingBeside) {
  using Step = fixture::FailingFileSteps::Step;
  struct Case {
    const char* what;
    Step failing;
    std::errc error;
  } cases[] = {
      {"no room for the new file", Step::Create, std::errc::no_space_on_device},
      {"disk full part-way through the new file", Step::Write, std::errc::no_space_on_device},
      {"the new file cannot take the old one's place", Step::Rename, std::errc::io_error},
      {"the old file cannot be read", Step::Read, std::errc::permission_denied},
  };
  Folder folder;
  std::string path = folder.File("pulsator.ini");
  PosixFileSteps system;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, kOld);
    fixture::FailingFileSteps steps(system);
    steps.failing = c.failing;
    steps.error = c.error;
    EXPECT_EQ(portable::WriteProfileStrings("Settings", {{"B", "new"}}, path, steps),
              std::make_error_code(c.error));
    EXPECT_EQ(ReadFile(path), kOld);
    EXPECT_EQ(folder.Entries(), 1);
  }
}

// Reading never waits and takes only what a settings file can be.
TEST(PosixFileSteps, OnlyAPlainFileOfAtMostOneMebibyteIsRead) {
  Folder folder;
  std::string path = folder.File("pulsator.ini");
  struct Case {
    const char* what;
    std::function<void()> make;
    std::optional<std::string> content;
    std::error_code error;
  };
  const std::string most(portable::kMaxSettingsFileSize, 'x');
  const Case cases[] = {
      {"a plain file of 1 MiB", [&] { WriteFile(path, most); }, most, {}},
      {"one byte more", [&] { WriteFile(path, most + "x"); }, std::nullopt,
       portable::FileRefusal::TooLarge},
      {"a pipe nobody writes", [&] { mkfifo(path.c_str(), 0600); }, std::nullopt,
       portable::FileRefusal::NotAPlainFile},
      {"a folder", [&] { fs::create_directory(path); }, std::nullopt,
       portable::FileRefusal::NotAPlainFile},
      {"nothing", [] {}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(path);
    c.make();
    // A read that waits on the pipe ends the child, not the test.
    EXPECT_EXIT(
        {
          alarm(10);
          PosixFileSteps steps;
          std::error_code ec;
          auto content = steps.Read(path, ec);
          std::exit(content == c.content && ec == c.error ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// A link of the settings file's name that leads nowhere is replaced by the
// settings file; nothing is made where it points.
TEST(PosixFileSteps, NothingIsMadeThroughALink) {
  Folder folder;
  std::string path = folder.File("pulsator.ini");
  std::string elsewhere = folder.File("elsewhere");
  ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
  PosixFileSteps steps;
  std::error_code ec;
  EXPECT_EQ(steps.Create(path, "", ec), nullptr);
  EXPECT_EQ(ec, std::make_error_code(std::errc::file_exists));
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_FALSE(Save(path, "new"));
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(ReadFile(path), "[Settings]\nB=new\n");
}

// Steps whose new file is swapped for a link to another file right after it
// is made, as another program with a hand in the folder could.
class SwappingSteps : public PosixFileSteps {
 public:
  explicit SwappingSteps(std::string victim) : victim_(std::move(victim)) {}
  File Create(const std::string& path, const std::string& like, std::error_code& ec) override {
    File file = PosixFileSteps::Create(path, like, ec);
    if (file) {
      unlink(path.c_str());
      if (symlink(victim_.c_str(), path.c_str()) != 0) ADD_FAILURE() << "symlink " << path;
    }
    return file;
  }

 private:
  std::string victim_;
};

TEST(PosixFileSteps, TheNewFileIsWrittenThroughTheDescriptorThatMadeIt) {
  Folder folder;
  std::string path = folder.File("pulsator.ini");
  std::string victim = folder.File("victim");
  WriteFile(path, kOld);
  WriteFile(victim, "precious\n");
  SwappingSteps steps(victim);
  portable::WriteProfileStrings("Settings", {{"B", "new"}}, path, steps);
  EXPECT_EQ(ReadFile(victim), "precious\n");
}

}  // namespace
}  // namespace pulsator::posix
