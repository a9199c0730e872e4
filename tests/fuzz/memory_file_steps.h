// The settings file's write steps on files held in memory: the fuzz targets
// run the real profile-file code many thousand times a second without
// touching the disk.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/portable/file_steps.h"

namespace pulsator::fuzz {

class MemoryFileSteps : public portable::FileSteps {
 public:
  std::map<std::string, std::string> files;

  Target Examine(const std::string& path, std::error_code& ec) override {
    ec.clear();
    return {path, files.count(path) != 0, false};
  }
  std::optional<std::string> Read(const std::string& path, std::error_code& ec) override {
    ec.clear();
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  File Create(const std::string& path, const std::string&, std::error_code& ec) override {
    ec.clear();
    if (files.count(path)) {
      ec = std::make_error_code(std::errc::file_exists);
      return nullptr;
    }
    files[path];
    return std::make_unique<OpenFile>(path);
  }
  File Open(const std::string& path, std::error_code& ec) override {
    ec.clear();
    if (!files.count(path)) {
      ec = std::make_error_code(std::errc::no_such_file_or_directory);
      return nullptr;
    }
    return std::make_unique<OpenFile>(path);
  }
  std::error_code Write(OpenFile& file, std::string_view data) override {
    auto it = files.find(file.Path());
    if (it == files.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
    it->second.assign(data);
    return {};
  }
  std::error_code Rename(const std::string& from, const std::string& to) override {
    auto it = files.find(from);
    if (it == files.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
    std::string text = std::move(it->second);
    files.erase(it);
    files[to] = std::move(text);
    return {};
  }
  std::error_code Remove(const std::string& path) override {
    return files.erase(path) ? std::error_code{}
                             : std::make_error_code(std::errc::no_such_file_or_directory);
  }
  std::error_code SyncFolder(const std::string&) override { return {}; }
};

}  // namespace pulsator::fuzz
