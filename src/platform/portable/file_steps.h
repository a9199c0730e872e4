// The file operations a settings write is made of, taken through the system
// by a back end (with flushing to the disk) or by a test (with failures of
// its choosing). The order of the steps and what a failure leaves behind are
// decided once, in file_replacement.cpp.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace pulsator::portable {

// A settings file is a page of text; anything far larger is no settings file
// (reading it whole, or once per key, would stall the start).
constexpr std::size_t kMaxSettingsFileSize = 1024 * 1024;

// Why a file that is there is not read.
enum class FileRefusal {
  NotAPlainFile = 1,  // a folder, a pipe, a device: reading could block or mean nothing
  TooLarge,           // above kMaxSettingsFileSize
};
// Named as the standard library looks it up.
std::error_code make_error_code(FileRefusal refusal);

class FileSteps {
 public:
  virtual ~FileSteps() = default;

  // A file opened for writing by Create or Open, written by Write through
  // the handle the system gave, never by its name again; closed when it goes.
  class OpenFile {
   public:
    explicit OpenFile(std::string path) : path_(std::move(path)) {}
    virtual ~OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const std::string& Path() const { return path_; }

   private:
    std::string path_;
  };
  using File = std::unique_ptr<OpenFile>;

  struct Target {
    std::string path;         // with symbolic links followed: the file that changes
    bool exists = false;
    bool read_only = false;   // nobody has write permission on it
  };
  // What a write would change at `path`.
  virtual Target Examine(const std::string& path, std::error_code& ec) = 0;
  // The whole content of a plain file of at most kMaxSettingsFileSize bytes;
  // nullopt when there is no such file (ec clear) or it cannot be read (ec
  // set, a FileRefusal for anything but a plain file or a larger one). Never
  // waits for a writer.
  virtual std::optional<std::string> Read(const std::string& path, std::error_code& ec) = 0;
  // Makes a new, empty file where nothing has that name (a link included:
  // nothing is ever made through one), with the permissions of the file
  // `like` when one is named, and keeps it open.
  virtual File Create(const std::string& path, const std::string& like, std::error_code& ec) = 0;
  // Opens an existing plain file for writing, not through a link.
  virtual File Open(const std::string& path, std::error_code& ec) = 0;
  // Makes `data` the whole content of the open file: room for all of it
  // first (a full disk fails here, before anything is overwritten), then
  // written from the start, flushed to the disk, cut to its size, flushed
  // again, and closed (where a delayed error shows last).
  virtual std::error_code Write(OpenFile& file, std::string_view data) = 0;
  // Puts `from` in the place of `to` in one step.
  virtual std::error_code Rename(const std::string& from, const std::string& to) = 0;
  virtual std::error_code Remove(const std::string& path) = 0;
  // Makes the folder's entries (a rename inside it) last on the disk.
  virtual std::error_code SyncFolder(const std::string& folder) = 0;
};

// The steps on the C++ standard library alone, for the scripted platform: the
// library can neither flush to the disk nor reserve room, so those parts are
// left out, and it cannot tell a link from the file at the moment of
// opening, so it looks just before.
class StandardFileSteps : public FileSteps {
 public:
  Target Examine(const std::string& path, std::error_code& ec) override;
  std::optional<std::string> Read(const std::string& path, std::error_code& ec) override;
  File Create(const std::string& path, const std::string& like, std::error_code& ec) override;
  File Open(const std::string& path, std::error_code& ec) override;
  std::error_code Write(OpenFile& file, std::string_view data) override;
  std::error_code Rename(const std::string& from, const std::string& to) override;
  std::error_code Remove(const std::string& path) override;
  std::error_code SyncFolder(const std::string& folder) override;
};

// One shared instance; it holds no state.
StandardFileSteps& StandardFiles();

}  // namespace pulsator::portable

namespace std {
template <>
struct is_error_code_enum<pulsator::portable::FileRefusal> : true_type {};
}  // namespace std
