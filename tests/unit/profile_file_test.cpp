// The portable profile-string file: the Windows rules the settings rely on,
// and that a failed write never loses the old file.
#include "platform/portable/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app_fixture.h"
#include "failing_file_steps.h"

namespace pulsator::portable {
namespace {

using fixture::ReadFile;
using fixture::TempDir;
using fixture::WriteFile;

class ProfileFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.File("p.ini");

  // The folder's entries other than the settings file (leftover temp files).
  int OtherEntries() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      if (e.path().filename() != "p.ini") ++n;
    return n;
  }
};

struct ReadCase {
  const char* what;
  const char* file;
  const char* section;
  const char* key;
  const char* expected;
};

TEST_F(ProfileFileTest, ReadsByWindowsRules) {
  const ReadCase cases[] = {
      {"plain", "[Settings]\nBeep=1\n", "Settings", "Beep", "1"},
      {"names ignore case", "[SETTINGS]\nbEEP=1\n", "settings", "Beep", "1"},
      {"blanks around name and value", "[ Settings ]\n  Beep  =  200  \n", "Settings", "Beep",
       "200"},
      {"CRLF lines", "[Settings]\r\nA=x\r\nBeep=7\r\n", "Settings", "Beep", "7"},
      {"LF lines, no final end", "[Settings]\nA=x\nBeep=7", "Settings", "Beep", "7"},
      {"missing key", "[Settings]\nA=1\n", "Settings", "Beep", ""},
      {"missing section", "[Other]\nBeep=1\n", "Settings", "Beep", ""},
      {"key of another section", "[Settings]\nA=1\n[Other]\nBeep=1\n", "Settings", "Beep", ""},
      {"empty value", "[Settings]\nBeep=\n", "Settings", "Beep", ""},
      {"first of two lines wins", "[Settings]\nBeep=1\nBeep=2\n", "Settings", "Beep", "1"},
      {"comment is no key", "[Settings]\n;Beep=1\n", "Settings", "Beep", ""},
      {"value keeps inner blanks", "[Settings]\nDesc=CTRL + \n", "Settings", "Desc", "CTRL +"},
      {"quotes removed", "[Settings]\nDesc=\" a \"\n", "Settings", "Desc", " a "},
      {"equals sign in value", "[Settings]\nK=a=b\n", "Settings", "K", "a=b"},
      {"UTF-8 mark before the section", "\xEF\xBB\xBF[Settings]\nBeep=1\n", "Settings", "Beep",
       "1"},
  };
  for (const auto& c : cases) {
    WriteFile(path, c.file);
    EXPECT_EQ(ReadProfileString(c.section, c.key, path), c.expected) << c.what;
  }
}

TEST_F(ProfileFileTest, ReadsAtMost149Characters) {
  std::string longer(300, 'x');
  longer[148] = 'L';
  longer[149] = 'N';
  WriteFile(path, "[Settings]\nK=" + longer + "\n");
  std::string value = ReadProfileString("Settings", "K", path);
  ASSERT_EQ(value.size(), 149u);
  EXPECT_EQ(value.back(), 'L');
}

TEST_F(ProfileFileTest, MissingFileReadsEmpty) {
  EXPECT_EQ(ReadProfileString("Settings", "K", dir.File("none.ini")), "");
}

struct WriteCase {
  const char* what;
  const char* before;
  const char* key;
  const char* value;
  const char* after;
};

TEST_F(ProfileFileTest, WritesInPlaceAndKeepsEverythingElse) {
  const WriteCase cases[] = {
      {"no file yet", nullptr, "Beep", "1", "[Settings]\nBeep=1\n"},
      {"empty file", "", "Beep", "1", "[Settings]\nBeep=1\n"},
      {"changed key keeps its line", "[Settings]\nA=1\nBeep=0\nC=3\n", "beep", "1",
       "[Settings]\nA=1\nbeep=1\nC=3\n"},
      {"new key at the end of its section",
       "; top\n[Settings]\nA=1\n\n[Other]\nX=9\n", "B", "2",
       "; top\n[Settings]\nA=1\nB=2\n\n[Other]\nX=9\n"},
      {"comment and junk lines stay put",
       "[Settings]\nA=1\n; note\njunk line\n[Other]\n", "B", "2",
       "[Settings]\nA=1\nB=2\n; note\njunk line\n[Other]\n"},
      {"missing section added at the end", "[Other]\nX=9\n", "Beep", "1",
       "[Other]\nX=9\n[Settings]\nBeep=1\n"},
      {"missing section after a last line without end", "[Other]\nX=9", "Beep", "1",
       "[Other]\nX=9\n[Settings]\nBeep=1\n"},
      {"CRLF file stays CRLF", "[Settings]\r\nA=1\r\n", "B", "2",
       "[Settings]\r\nA=1\r\nB=2\r\n"},
      {"empty value written", "[Settings]\nA=1\n", "A", "", "[Settings]\nA=\n"},
      {"line break in a value cannot add lines", "[Settings]\n", "A", "x\r\n[Evil]", "[Settings]\nA=x\n"},
      {"mixed line ends kept line by line", "[Settings]\r\nA=1\n;x\r\n", "B", "2",
       "[Settings]\r\nA=1\nB=2\r\n;x\r\n"},
      {"new key after a last line without end", "[Settings]\nA=1", "B", "2",
       "[Settings]\nA=1\nB=2\n"},
      {"UTF-8 mark kept", "\xEF\xBB\xBF[Settings]\nA=1\n", "A", "2",
       "\xEF\xBB\xBF[Settings]\nA=2\n"},
      // Found by fuzzing (tests/fuzz): a last line that is a lone carriage
      // return keeps it, and gets the file's line end when lines follow.
      {"a lone CR as the last line, the section before it", "[Settings]\nA=1\n\r", "B", "2",
       "[Settings]\nA=1\nB=2\n\r"},
      {"a lone CR as the last line of a CRLF file, the section after it",
       "; x\r\n\r", "B", "2", "; x\r\n\r\r\n[Settings]\r\nB=2\r\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(path);
    if (c.before) WriteFile(path, c.before);
    EXPECT_FALSE(WriteProfileStrings("Settings", {{c.key, c.value}}, path)) << c.what;
    EXPECT_EQ(ReadFile(path), c.after) << c.what;
  }
  EXPECT_EQ(OtherEntries(), 0) << "no temporary file left behind";
}

TEST_F(ProfileFileTest, SeveralEntriesAreSetInTurnWithOneWrite) {
  struct Case {
    const char* what;
    const char* before;  // nullptr: no file
    std::vector<std::pair<std::string, std::string>> entries;
    const char* after;
  } cases[] = {
      {"new file, keys in the order given", nullptr, {{"B", "2"}, {"A", "1"}},
       "[Settings]\nB=2\nA=1\n"},
      {"replaced in place and added at the end of the section",
       "[Settings]\nA=0\n[Other]\nX=9\n", {{"C", "3"}, {"a", "1"}, {"B", "2"}},
       "[Settings]\na=1\nC=3\nB=2\n[Other]\nX=9\n"},
      {"the same key twice: the last value stays", "[Settings]\nA=0\n", {{"A", "1"}, {"A", "2"}},
       "[Settings]\nA=2\n"},
      {"a key added then set again keeps one line", "", {{"A", "1"}, {"B", "x"}, {"A", "3"}},
       "[Settings]\nA=3\nB=x\n"},
      {"no entries: the file is written unchanged", "[Settings]\r\nA=1\r\n", {},
       "[Settings]\r\nA=1\r\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(path);
    if (c.before) WriteFile(path, c.before);
    EXPECT_FALSE(WriteProfileStrings("Settings", c.entries, path)) << c.what;
    EXPECT_EQ(ReadFile(path), c.after) << c.what;
  }
  EXPECT_EQ(OtherEntries(), 0) << "no temporary file left behind";
}

TEST_F(ProfileFileTest, ReadOnlyFileIsNotChanged) {
  const std::string before = "[Settings]\nBeep=0\n";
  WriteFile(path, before);
  namespace fs = std::filesystem;
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(WriteProfileStrings("Settings", {{"Beep", "1"}}, path),
            std::make_error_code(std::errc::permission_denied));
  EXPECT_TRUE(WriteProfileStrings("Settings", {{"A", "1"}, {"Beep", "2"}}, path))
      << "nor is any of several keys";
  fs::permissions(path, fs::perms::owner_all);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(OtherEntries(), 0);
}

TEST_F(ProfileFileTest, FailedRenameLeavesNoTrace) {
  // A folder where the file should be: the new text cannot take its place.
  std::filesystem::create_directory(path);
  WriteFile(path + "/inside.txt", "kept");
  EXPECT_TRUE(WriteProfileStrings("Settings", {{"Beep", "1"}}, path));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(ReadFile(path + "/inside.txt"), "kept");
  EXPECT_EQ(OtherEntries(), 0) << "the temporary file is removed";
}

TEST_F(ProfileFileTest, MissingFolderFailsWithoutCreatingIt) {
  std::string lost = dir.File("no-such-folder/p.ini");
  EXPECT_TRUE(WriteProfileStrings("Settings", {{"Beep", "1"}}, lost));
  EXPECT_FALSE(std::filesystem::exists(dir.File("no-such-folder")));
}

TEST_F(ProfileFileTest, WriteThroughALinkChangesTheLinkedFile) {
  std::string real = dir.File("real.ini");
  WriteFile(real, "[Settings]\nA=1\n");
  std::error_code ec;
  std::filesystem::create_symlink(real, path, ec);
  if (ec) GTEST_SKIP() << "no symbolic links here";
  EXPECT_FALSE(WriteProfileStrings("Settings", {{"A", "2"}}, path));
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(ReadFile(real), "[Settings]\nA=2\n");
}

using Step = fixture::FailingFileSteps::Step;

TEST_F(ProfileFileTest, AWriteGoesThroughANewFileBesideThatTakesTheOldOnesPlace) {
  WriteFile(path, "[Settings]\nA=1\n");
  fixture::FailingFileSteps steps;
  EXPECT_FALSE(WriteProfileStrings("Settings", {{"A", "2"}}, path, steps));
  EXPECT_EQ(ReadFile(path), "[Settings]\nA=2\n");
  ASSERT_EQ(steps.taken.size(), 5u);
  const std::string temp = steps.taken[1].path;
  EXPECT_EQ(std::filesystem::path(temp).parent_path(), dir.Path()) << "in the same folder";
  EXPECT_EQ(steps.taken, (std::vector<fixture::FailingFileSteps::Taken>{
                             {Step::Read, path},
                             {Step::Create, temp},
                             {Step::Write, temp},
                             {Step::Rename, path},
                             {Step::SyncFolder, dir.Path().string()}}));
  EXPECT_EQ(OtherEntries(), 0);
}

TEST_F(ProfileFileTest, AFailedStepLeavesTheOldFileExactlyAsItWasAndNothingBeside) {
  struct Case {
    const char* what;
    Step failing;
    std::errc error;
  } cases[] = {
      {"no room for the new file", Step::Create, std::errc::no_space_on_device},
      {"disk full part-way through the new file", Step::Write, std::errc::no_space_on_device},
      {"the new file cannot take the old one's place", Step::Rename, std::errc::io_error},
      {"the old file cannot be read", Step::Read, std::errc::permission_denied},
      {"a file system gone read-only", Step::Create, std::errc::read_only_file_system},
  };
  const std::string before = "; mine\r\n[Settings]\r\nA=1\r\n[Other]\r\nB=2";
  for (const Case& c : cases) {
    WriteFile(path, before);
    fixture::FailingFileSteps steps;
    steps.failing = c.failing;
    steps.error = c.error;
    EXPECT_EQ(WriteProfileStrings("Settings", {{"A", "3"}, {"C", "4"}}, path, steps),
              std::make_error_code(c.error))
        << c.what;
    EXPECT_EQ(ReadFile(path), before) << c.what;
    EXPECT_EQ(OtherEntries(), 0) << c.what;
  }
}

TEST_F(ProfileFileTest, AFolderThatRefusesNewFilesGetsTheFileWrittenInPlace) {
  struct Case {
    const char* what;
    bool file_exists;
    std::errc create_error;
    bool written;
  } cases[] = {
      {"folder closed, file writable", true, std::errc::permission_denied, true},
      {"folder closed by a rule, file writable", true, std::errc::operation_not_permitted, true},
      {"folder closed, no file yet", false, std::errc::permission_denied, false},
      {"folder full: in place would not fit either", true, std::errc::no_space_on_device, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    if (c.file_exists) WriteFile(path, "[Settings]\nA=1\nB=long old value\n");
    std::string before = c.file_exists ? ReadFile(path) : "";
    fixture::FailingFileSteps steps;
    steps.failing = Step::Create;
    steps.error = c.create_error;
    std::error_code ec = WriteProfileStrings("Settings", {{"A", "2"}}, path, steps);
    if (c.written) {
      EXPECT_FALSE(ec) << c.what;
      EXPECT_EQ(ReadFile(path), "[Settings]\nA=2\nB=long old value\n") << c.what;
      EXPECT_EQ(steps.taken.back(), (fixture::FailingFileSteps::Taken{Step::Write, path}));
    } else {
      EXPECT_EQ(ec, std::make_error_code(c.create_error)) << c.what;
      EXPECT_EQ(std::filesystem::exists(path), c.file_exists) << c.what;
      if (c.file_exists) {
        EXPECT_EQ(ReadFile(path), before) << c.what;
      }
    }
    EXPECT_EQ(OtherEntries(), 0) << c.what;
  }
}

TEST_F(ProfileFileTest, AFolderThatCannotBeFlushedDoesNotUndoACompleteWrite) {
  fixture::FailingFileSteps steps;
  steps.failing = Step::SyncFolder;
  EXPECT_FALSE(WriteProfileStrings("Settings", {{"A", "2"}}, path, steps));
  EXPECT_EQ(ReadFile(path), "[Settings]\nA=2\n");
}

}  // namespace
}  // namespace pulsator::portable
