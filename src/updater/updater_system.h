// What the updater asks of the system, in its own terms. Each back end
// (src/platform/linux/updater/, src/platform/win32/updater/) implements
// UpdaterSystem; the file services and the signatures are the tool's own
// (platform/system_files.h, platform/system_signatures.h). The tests use a
// scripted one. Relative paths are taken from the working directory, which
// the tool set to its own folder. Paths are UTF-8.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "platform/file_services.h"
#include "platform/signatures.h"

namespace pulsator::updater {

enum class Transfer { Done, Failed, Cancelled };

struct TransferResult {
  Transfer outcome = Transfer::Failed;
  std::string problem;  // for a failure, what went wrong, as a phrase
};

enum class Severity { Error, Information };

// A file the updater has taken into its own keeping: from now on no one
// else can change, rename or remove what it holds, so what is checked
// through it is what is put in place and started.
class HeldFile {
 public:
  virtual ~HeldFile() = default;
  // The SHA-256 of the held bytes; none when they cannot be read.
  virtual std::optional<Sha256Digest> Sha256() = 0;
};

class UpdaterSystem {
 public:
  // Waits until the program that started the updater (known by its
  // single-instance mark, named `app_title`) has ended, at most `limit`.
  // False when it still runs.
  virtual bool WaitForProgramEnd(const std::string& app_title, std::chrono::milliseconds limit) = 0;
  // Fetches an https address into a file, showing its progress in a window
  // with a Cancel button. The file is complete or absent afterwards. The
  // server's certificate is checked, a redirect never leads to plain http,
  // no cached copy is taken, only a "200 OK" answer counts; an answer
  // longer than `max_bytes` fails.
  virtual TransferResult Download(const std::string& url, const std::string& file,
                                  const std::string& what, std::uint64_t max_bytes) = 0;
  // Takes the file into the updater's keeping; none when it cannot be read.
  virtual std::unique_ptr<HeldFile> Hold(const std::string& path) = 0;
  // A copy of `from` at `to` (replacing it), with its permissions. Written
  // under a new name of its own and renamed: a file or link planted at `to`
  // or beside it is replaced, never written through.
  virtual std::error_code CopyOver(const std::string& from, const std::string& to) = 0;
  // `replacement` takes `target`'s place in one step: at every moment the
  // target is the old file or the new one, whole. The new file gets the old
  // one's permissions.
  virtual std::error_code PutInPlace(const std::string& replacement, const std::string& target) = 0;
  // The same for the held file, through the hold.
  virtual std::error_code PutInPlace(HeldFile& replacement, const std::string& target) = 0;
  // Starts the program in the file, without arguments, in `working_directory`.
  virtual bool StartProgram(const std::string& file, const std::string& working_directory) = 0;
  // Starts the held program, which now lies at `file`, as StartProgram
  // does; what runs is what is held.
  virtual bool StartProgram(HeldFile& program, const std::string& file,
                            const std::string& working_directory) = 0;
  // A modal message box with an OK button.
  virtual void ShowMessage(const std::string& text, Severity severity) = 0;

 protected:
  ~UpdaterSystem() = default;
};

// Everything the update job works with.
struct UpdaterServices {
  UpdaterSystem& system;
  FileServices& files;
  SignatureService& signatures;
};

}  // namespace pulsator::updater
