// The settings file's write steps on the standard library, with one step made
// to fail as the system would fail it, and every step taken recorded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/portable/file_steps.h"

namespace pulsator::fixture {

class FailingFileSteps : public portable::StandardFileSteps {
 public:
  enum class Step { Read, Create, Write, Rename, Remove, SyncFolder };
  struct Taken {
    Step step;
    std::string path;
    friend bool operator==(const Taken&, const Taken&) = default;
  };

  // The step that fails and its error. A failing Write stores the first half
  // of its data before it fails, as a disk that fills up on the way does.
  std::optional<Step> failing;
  std::errc error = std::errc::io_error;
  std::vector<Taken> taken;

  std::optional<std::string> Read(const std::string& path, std::error_code& ec) override {
    if (Fails(Step::Read, path)) {
      ec = std::make_error_code(error);
      return std::nullopt;
    }
    return StandardFileSteps::Read(path, ec);
  }
  std::error_code Create(const std::string& path, const std::string& like) override {
    if (Fails(Step::Create, path)) return std::make_error_code(error);
    return StandardFileSteps::Create(path, like);
  }
  std::error_code Write(const std::string& path, std::string_view data) override {
    if (Fails(Step::Write, path)) {
      StandardFileSteps::Write(path, data.substr(0, data.size() / 2));
      return std::make_error_code(error);
    }
    return StandardFileSteps::Write(path, data);
  }
  std::error_code Rename(const std::string& from, const std::string& to) override {
    if (Fails(Step::Rename, to)) return std::make_error_code(error);
    return StandardFileSteps::Rename(from, to);
  }
  std::error_code Remove(const std::string& path) override {
    if (Fails(Step::Remove, path)) return std::make_error_code(error);
    return StandardFileSteps::Remove(path);
  }
  std::error_code SyncFolder(const std::string& folder) override {
    if (Fails(Step::SyncFolder, folder)) return std::make_error_code(error);
    return StandardFileSteps::SyncFolder(folder);
  }

 private:
  bool Fails(Step step, const std::string& path) {
    taken.push_back({step, path});
    return failing == step;
  }
};

}  // namespace pulsator::fixture
