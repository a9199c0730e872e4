// The online update, started by the web-address label: makes sure a signed
// updater lies beside the program (fetching it, and its signature, in the
// background when it is missing or not a valid release), starts it with the
// update command line in the program's folder and ends the tool. Nothing is
// started unless its signature is the maker's.
//
// Where the system's package manager owns the program, it opens the maker's
// page in the browser instead.
#pragma once

#include <functional>
#include <string>

#include "platform/desktop.h"
#include "platform/file_services.h"
#include "platform/process_services.h"
#include "platform/signatures.h"
#include "platform/update_services.h"

namespace pulsator {

struct UpdateRequest {
  std::string program_url;     // the new program
  std::string program_file;    // the running program's file name, passed on bare
  std::string updater_file;    // the updater's file name in the program's folder
  std::string updater_url;
  std::string extra_param;     // passed only when it is not blank
  std::string program_folder;  // ends in a separator; the updater lies and runs there
  std::string version;         // the running program's: an older updater is refused
  P256PublicKey public_key{};  // the key releases are signed with
  std::string maker_page;      // opened instead where the package manager updates
};

// The updater's command line, exactly as it is passed on (unquoted).
std::string UpdaterCommandLine(const UpdateRequest& request);

class OnlineUpdate {
 public:
  OnlineUpdate(UpdateServices& update, ProcessServices& process, FileServices& files,
               SignatureService& signatures, Desktop& desktop)
      : update_(update), process_(process), files_(files), signatures_(signatures), desktop_(desktop) {}

  // Runs right before the process ends for the updater, and only then: up
  // to there the tool works on, whatever the download does.
  std::function<void()> before_end;

  // Starts the update. When the updater starts, the process ends. Otherwise
  // `finished` runs once the user has been told why, at once or when the
  // download has ended; the event loop runs on meanwhile.
  void Start(const UpdateRequest& request, std::function<void()> finished);
  // The process ends while the update runs: the signature fetched for an
  // updater whose download is still under way goes too (the platform leaves
  // nothing of a download that has not ended).
  void Abandon();

 private:
  std::string UpdaterPath() const { return request_.program_folder + request_.updater_file; }
  std::string SignaturePath() const { return UpdaterPath() + ".sig"; }
  // Where the updater about to start came from.
  enum class Origin { Beside, Server };
  // Empty when the updater whose bytes have this checksum is a valid
  // release, else why not.
  std::string CheckUpdater(const std::optional<Sha256Digest>& sha256);
  void Fetch();
  void SignatureFetched(bool ok);
  void UpdaterFetched(bool ok);
  void Launch(Origin origin);
  void Finish();
  void Discard();

  UpdateServices& update_;
  ProcessServices& process_;
  FileServices& files_;
  SignatureService& signatures_;
  Desktop& desktop_;
  UpdateRequest request_;
  std::function<void()> finished_;
  bool fetching_ = false;  // from the signature's download to the updater's end
};

}  // namespace pulsator
