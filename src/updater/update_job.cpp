#include "updater/update_job.h"

#include <memory>

#include "core/product.h"
#include "release/release_check.h"
#include "release/release_statement.h"
#include "updater/updater_command_line.h"

namespace pulsator::updater {
namespace {

class UpdateJob {
 public:
  UpdateJob(const UpdaterServices& services, const ReleaseIdentity& release, UpdaterArguments arguments)
      : system_(services.system),
        files_(services.files),
        signatures_(services.signatures),
        release_(release),
        args_(std::move(arguments)),
        file_(args_.program_file),
        fresh_(file_ + ".new"),
        fresh_signature_(file_ + ".new.sig"),
        backup_(file_ + ".old"),
        folder_(files_.CurrentDirectory()) {}

  int Run() {
    if (!system_.WaitForProgramEnd(kAppTitle, kProgramEndLimit)) {
      system_.ShowMessage("Pulsator did not end within " +
                              std::to_string(kProgramEndLimit.count() / 1000) +
                              " seconds, so it was not updated.\nClose it and start the update again.",
                          Severity::Error);
      return 1;
    }
    if (!files_.FileExists(file_))
      return Tell("The program to update, " + file_ + ", is not in " + folder_ + ".", false);
    if (args_.program_url.rfind("https://", 0) != 0)
      return FailAndRestart("The update address is not secure (https): " + args_.program_url + ".");

    // The signature first: it is small, and without it nothing is installed.
    TransferResult signature = system_.Download(args_.program_url + ".sig", fresh_signature_,
                                                PublishedName(args_.program_url) + ".sig", kMaxStatementSize);
    if (signature.outcome != Transfer::Done) return DownloadFailed(signature, args_.program_url + ".sig");
    TransferResult program =
        system_.Download(args_.program_url, fresh_, PublishedName(args_.program_url), kMaxReleaseFileSize);
    if (program.outcome != Transfer::Done) return DownloadFailed(program, args_.program_url);

    // Checked, put in place and started through one hold on the file: the
    // folder may be open to others, and copying the old program takes time.
    std::unique_ptr<HeldFile> fresh = system_.Hold(fresh_);
    ReleaseVerdict verdict =
        CheckReleaseContent(signatures_, release_.public_key, fresh ? fresh->Sha256() : std::nullopt,
                            files_.ReadSmallFile(fresh_signature_, kMaxStatementSize),
                            {PublishedName(args_.program_url), release_.version});
    if (!verdict.Valid()) {
      fresh.reset();
      return FailAndRestart("The downloaded program is not a signed release of Pulsator: " +
                            verdict.reason + ".\nIt was deleted.");
    }

    if (std::error_code error = system_.CopyOver(file_, backup_)) {
      fresh.reset();
      return FailAndRestart("No copy of the old program could be kept as " + backup_ + ": " +
                            error.message() + ".");
    }
    if (std::error_code error = system_.PutInPlace(*fresh, file_)) {
      fresh.reset();
      return FailAndRestart("The program could not be replaced: " + error.message() + ".");
    }
    bool started = system_.StartProgram(*fresh, file_, folder_);
    fresh.reset();
    CleanUp();
    if (started) return 0;

    // The new program does not start here: the old one goes back.
    std::error_code error = system_.PutInPlace(backup_, file_);
    if (error)
      return Tell("Pulsator " + verdict.version + " was installed but could not be started, and the "
                  "old version could not be put back (" + error.message() + "); it is kept as " +
                  backup_ + ".", false);
    return Tell("Pulsator " + verdict.version + " could not be started; the old version was put back.",
                true);
  }

 private:
  int DownloadFailed(const TransferResult& result, const std::string& url) {
    if (result.outcome == Transfer::Cancelled) {
      CleanUp();
      Restart();
      return 1;
    }
    return FailAndRestart("The download of " + url + " failed: " + result.problem + ".");
  }

  int FailAndRestart(const std::string& what) {
    CleanUp();
    return Tell(what, true);
  }

  // Starts the old program again (when asked) and then tells what happened.
  int Tell(std::string text, bool restart) {
    if (restart) {
      text += "\nPulsator was not changed";
      text += Restart() ? " and starts again." : ", but it could not be started again: start it yourself.";
    }
    system_.ShowMessage(text, Severity::Error);
    return 1;
  }

  bool Restart() { return system_.StartProgram(file_, folder_); }

  void CleanUp() {
    files_.RemoveFile(fresh_);
    files_.RemoveFile(fresh_signature_);
  }

  UpdaterSystem& system_;
  FileServices& files_;
  SignatureService& signatures_;
  const ReleaseIdentity& release_;
  UpdaterArguments args_;
  std::string file_, fresh_, fresh_signature_, backup_, folder_;
};

}  // namespace

int RunUpdateJob(const UpdaterServices& services, const ReleaseIdentity& release,
                 std::string_view arguments) {
  std::optional<UpdaterArguments> parsed = ParseUpdaterArguments(arguments);
  if (!parsed) {
    UpdaterSystem& system = services.system;
    system.ShowMessage("This is Pulsator's updater. Pulsator starts it with the new program's address "
                       "and its own file name; it was started otherwise:\n" + std::string(arguments),
                       Severity::Error);
    return 2;
  }
  return UpdateJob(services, release, std::move(*parsed)).Run();
}

}  // namespace pulsator::updater
