// The settings file's write steps of a back end (the standard library's
// unless another is given), with one step made to fail as the system would
// fail it, and every step taken recorded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/portable/file_steps.h"

namespace pulsator::fixture {

class FailingFileSteps : public portable::FileSteps {
 public:
  explicit FailingFileSteps(portable::FileSteps& inner = portable::StandardFiles())
      : inner_(inner) {}

  enum class Step { Read, Create, Open, Write, Rename, Remove, SyncFolder };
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

  Target Examine(const std::string& path, std::error_code& ec) override {
    return inner_.Examine(path, ec);
  }
  std::optional<std::string> Read(const std::string& path, std::error_code& ec) override {
    if (Fails(Step::Read, path)) {
      ec = std::make_error_code(error);
      return std::nullopt;
    }
    return inner_.Read(path, ec);
  }
  File Create(const std::string& path, const std::string& like, std::error_code& ec) override {
    if (Fails(Step::Create, path)) {
      ec = std::make_error_code(error);
      return nullptr;
    }
    return inner_.Create(path, like, ec);
  }
  File Open(const std::string& path, std::error_code& ec) override {
    if (Fails(Step::Open, path)) {
      ec = std::make_error_code(error);
      return nullptr;
    }
    return inner_.Open(path, ec);
  }
  std::error_code Write(OpenFile& file, std::string_view data) override {
    if (Fails(Step::Write, file.Path())) {
      inner_.Write(file, data.substr(0, data.size() / 2));
      return std::make_error_code(error);
    }
    return inner_.Write(file, data);
  }
  std::error_code Rename(const std::string& from, const std::string& to) override {
    if (Fails(Step::Rename, to)) return std::make_error_code(error);
    return inner_.Rename(from, to);
  }
  std::error_code Remove(const std::string& path) override {
    if (Fails(Step::Remove, path)) return std::make_error_code(error);
    return inner_.Remove(path);
  }
  std::error_code SyncFolder(const std::string& folder) override {
    if (Fails(Step::SyncFolder, folder)) return std::make_error_code(error);
    return inner_.SyncFolder(folder);
  }

 private:
  bool Fails(Step step, const std::string& path) {
    taken.push_back({step, path});
    return failing == step;
  }

  portable::FileSteps& inner_;
};

}  // namespace pulsator::fixture
