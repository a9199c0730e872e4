// The small file services the tool and the updater both ask for. Paths are
// UTF-8 text; relative names are taken from the current directory. The
// system's own implementation is system_files.h, one per system, linked into
// both programs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace pulsator {

class FileServices {
 public:
  virtual std::string CurrentDirectory() = 0;
  // True for a plain file (not a folder).
  virtual bool FileExists(const std::string& path) = 0;
  // Creates the file, or empties an existing plain file; never through a
  // symbolic link, never waiting on what is no plain file (a pipe).
  virtual bool CreateEmptyFile(const std::string& path) = 0;
  // The whole content of a file of at most `limit` bytes; none when it is
  // missing, unreadable or longer.
  virtual std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) = 0;
  // True when the file is gone afterwards (or was never there).
  virtual bool RemoveFile(const std::string& path) = 0;

 protected:
  ~FileServices() = default;
};

}  // namespace pulsator
