// The system's file services, as free functions: one implementation per
// system is chosen by the build and linked into both the tool and the
// updater (Linux: the POSIX one, Windows: the Win32 one), as nothing about
// them varies at run time. SystemFiles hands them out as FileServices.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/file_services.h"

namespace pulsator::system {

std::string CurrentDirectory();
bool FileExists(const std::string& path);
bool CreateEmptyFile(const std::string& path);
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit);
bool RemoveFile(const std::string& path);

// The functions above as the FileServices role.
class SystemFiles final : public FileServices {
 public:
  std::string CurrentDirectory() override { return system::CurrentDirectory(); }
  bool FileExists(const std::string& path) override { return system::FileExists(path); }
  bool CreateEmptyFile(const std::string& path) override { return system::CreateEmptyFile(path); }
  std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) override {
    return system::ReadSmallFile(path, limit);
  }
  bool RemoveFile(const std::string& path) override { return system::RemoveFile(path); }
};

}  // namespace pulsator::system
