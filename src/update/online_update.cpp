#include "update/online_update.h"

#include "core/product.h"

namespace pulsator {

std::string UpdaterCommandLine(const UpdateRequest& request) {
  std::string line = request.updater_file + " [URL]" + request.program_url;
  if (request.extra_param.find_first_not_of(' ') != std::string::npos)
    line += " [PARAM1] " + request.extra_param;
  line += " [PATH]" + request.program_file;
  return line;
}

bool RunOnlineUpdate(Platform& platform, const UpdateRequest& request,
                     const std::function<void()>& before_end) {
  const std::string& updater = request.updater_file;
  if (!platform.FileExists(updater)) {
    // Let the disabled label repaint before the download blocks the window.
    platform.ProcessPendingEvents();
    // Success is judged by the file, not by what the download says.
    platform.DownloadToFile(request.updater_url, updater);
    if (!platform.FileExists(updater)) {
      platform.ShowMessage(updater + "\r\r" + "Download Failed! ", kAppTitle, MessageIcon::Error);
      return false;
    }
  }
  if (platform.FileExists(updater)) {
    // Ending without a running updater would just make the tool vanish.
    if (!platform.StartProcess(UpdaterCommandLine(request))) {
      platform.ShowMessage(updater + " could not be started!" + "\r" + "Update Cancled!", kAppTitle,
                           MessageIcon::Error);
      return false;
    }
    if (before_end) before_end();
    platform.EndProcess();
  }
  platform.ShowMessage(updater + " not found!" + "\r" + "Update Cancled!", "File not found!",
                       MessageIcon::Error);
  return false;
}

}  // namespace pulsator
