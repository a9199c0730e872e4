// The file operations a settings write is made of, taken through the system
// by a back end (with flushing to the disk) or by a test (with failures of
// its choosing). The order of the steps and what a failure leaves behind are
// decided once, in file_replacement.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace pulsator::portable {

class FileSteps {
 public:
  virtual ~FileSteps() = default;

  struct Target {
    std::string path;         // with symbolic links followed: the file that changes
    bool exists = false;
    bool read_only = false;   // nobody has write permission on it
  };
  // What a write would change at `path`.
  virtual Target Examine(const std::string& path, std::error_code& ec) = 0;
  // The whole content; nullopt when there is no such file (ec clear) or it
  // cannot be read (ec set).
  virtual std::optional<std::string> Read(const std::string& path, std::error_code& ec) = 0;
  // Makes a new, empty file where there is none, with the permissions of the
  // file `like` when one is named.
  virtual std::error_code Create(const std::string& path, const std::string& like) = 0;
  // Makes `data` the whole content of an existing file: room for all of it
  // first (a full disk fails here, before anything is overwritten), then
  // written from the start, flushed to the disk, cut to its size, flushed again.
  virtual std::error_code Write(const std::string& path, std::string_view data) = 0;
  // Puts `from` in the place of `to` in one step.
  virtual std::error_code Rename(const std::string& from, const std::string& to) = 0;
  virtual std::error_code Remove(const std::string& path) = 0;
  // Makes the folder's entries (a rename inside it) last on the disk.
  virtual std::error_code SyncFolder(const std::string& folder) = 0;
};

// The steps on the C++ standard library alone, for the scripted platform: the
// library can neither flush to the disk nor reserve room, so those parts are
// left out.
class StandardFileSteps : public FileSteps {
 public:
  Target Examine(const std::string& path, std::error_code& ec) override;
  std::optional<std::string> Read(const std::string& path, std::error_code& ec) override;
  std::error_code Create(const std::string& path, const std::string& like) override;
  std::error_code Write(const std::string& path, std::string_view data) override;
  std::error_code Rename(const std::string& from, const std::string& to) override;
  std::error_code Remove(const std::string& path) override;
  std::error_code SyncFolder(const std::string& folder) override;
};

// One shared instance; it holds no state.
StandardFileSteps& StandardFiles();

}  // namespace pulsator::portable
