#include "update/online_update.h"

#include "core/product.h"
#include "release/release_check.h"
#include "release/release_statement.h"

namespace pulsator {
namespace {

bool IsHttps(const std::string& url) { return url.rfind("https://", 0) == 0; }

}  // namespace

std::string UpdaterCommandLine(const UpdateRequest& request) {
  std::string line = request.updater_file + " [URL]" + request.program_url;
  if (request.extra_param.find_first_not_of(' ') != std::string::npos)
    line += " [PARAM1] " + request.extra_param;
  line += " [PATH]" + request.program_file;
  return line;
}

void OnlineUpdate::Start(const UpdateRequest& request, std::function<void()> finished) {
  request_ = request;
  finished_ = std::move(finished);
  if (update_.InstalledByPackageManager()) {
    // The package manager owns the files and brings the updates.
    const std::string& page = request_.maker_page;
    std::string text = "Pulsator was installed by the system's package manager, which also updates it.\r";
    text += update_.OpenWebPage(page) ? "The maker's page " + page + " opens in your web browser."
                                      : "No web browser could be opened for the maker's page " + page + ".";
    desktop_.ShowMessage(text, kAppTitle, MessageIcon::Information);
    return Finish();
  }
  for (const std::string* url : {&request_.updater_url, &request_.program_url}) {
    if (!IsHttps(*url)) {
      desktop_.ShowMessage("The update address is not secure (https):\r" + *url + "\rUpdate Cancled!",
                           kAppTitle, MessageIcon::Error);
      return Finish();
    }
  }
  if (!files_.FileExists(UpdaterPath())) return Fetch();
  Launch(Origin::Beside);
}

std::string OnlineUpdate::CheckUpdater(const std::optional<Sha256Digest>& sha256) {
  ReleaseVerdict verdict =
      CheckReleaseContent(signatures_, request_.public_key, sha256,
                          files_.ReadSmallFile(SignaturePath(), kMaxStatementSize),
                          {PublishedName(request_.updater_url), request_.version});
  return verdict.reason;
}

void OnlineUpdate::Fetch() {
  fetching_ = true;
  update_.StartDownload(request_.updater_url + ".sig", SignaturePath(), kMaxStatementSize,
                        [this](bool ok) { SignatureFetched(ok); });
}

void OnlineUpdate::SignatureFetched(bool ok) {
  if (!ok) return UpdaterFetched(false);
  update_.StartDownload(request_.updater_url, UpdaterPath(), kMaxReleaseFileSize,
                        [this](bool ok) { UpdaterFetched(ok); });
}

void OnlineUpdate::UpdaterFetched(bool ok) {
  fetching_ = false;
  if (!ok) {
    Discard();
    desktop_.ShowMessage(request_.updater_file + "\r\r" + "Download Failed! ", kAppTitle,
                         MessageIcon::Error);
    return Finish();
  }
  Launch(Origin::Server);
}

void OnlineUpdate::Launch(Origin origin) {
  const std::string& updater = request_.updater_file;
  if (!files_.FileExists(UpdaterPath())) {
    desktop_.ShowMessage(updater + " not found!" + "\r" + "Update Cancled!", "File not found!",
                         MessageIcon::Error);
    return Finish();
  }
  // Checked through the very file that then runs: nothing unsigned is ever
  // started, even when the file changes in between.
  std::string problem;
  CheckedStart start = process_.StartCheckedProgram(
      UpdaterPath(), UpdaterCommandLine(request_), request_.program_folder,
      [&](const std::optional<Sha256Digest>& sha256) {
        problem = CheckUpdater(sha256);
        return problem.empty();
      });
  if (start == CheckedStart::Refused) {
    Discard();
    if (origin == Origin::Server) {
      desktop_.ShowMessage(updater + " from the server is not a signed release of Pulsator: " + problem +
                               ".\rIt was deleted and nothing was started.\rUpdate Cancled!",
                           kAppTitle, MessageIcon::Error);
      return Finish();
    }
    // Planted, stale or damaged: never run, fetched anew.
    desktop_.ShowMessage(updater + " is not a signed release of Pulsator: " + problem +
                             ".\rIt is not started; a new copy is downloaded.",
                         kAppTitle, MessageIcon::Information);
    return Fetch();
  }
  // Ending without a running updater would just make the tool vanish.
  if (start == CheckedStart::NotStarted) {
    desktop_.ShowMessage(updater + " could not be started!" + "\r" + "Update Cancled!", kAppTitle,
                         MessageIcon::Error);
    return Finish();
  }
  if (before_end) before_end();
  process_.EndProcess();
}

void OnlineUpdate::Abandon() {
  if (fetching_) files_.RemoveFile(SignaturePath());
}

void OnlineUpdate::Discard() {
  files_.RemoveFile(UpdaterPath());
  files_.RemoveFile(SignaturePath());
}

void OnlineUpdate::Finish() {
  if (auto finished = std::move(finished_)) finished();
}

}  // namespace pulsator
