#include "update/www_update.h"

#include "window/product.h"

namespace pulsator::WWWUpdate {

std::string UpdaterCommandLine(const std::string& ProgramURL, const std::string& ProgramFile,
                               const std::string& UpdaterFile, const std::string& ExtraParam) {
  std::string line = UpdaterFile + " [URL]" + ProgramURL;
  if (ExtraParam.find_first_not_of(' ') != std::string::npos) line += " [PARAM1] " + ExtraParam;
  line += " [PATH]" + ProgramFile;
  return line;
}

bool URLDownload(Platform& platform, const std::string& ProgramURL, const std::string& ProgramFile,
                 const std::string& UpdaterFile, const std::string& UpdaterURL,
                 const std::string& ExtraParam, const std::function<void()>& before_end) {
  if (!platform.FileExists(UpdaterFile)) {
    // Let the disabled label repaint before the download blocks the window.
    platform.DoEvents();
    // Success is judged by the file, not by what the download says.
    platform.DownloadToFile(UpdaterURL, UpdaterFile);
    if (!platform.FileExists(UpdaterFile)) {
      platform.MessageBox(UpdaterFile + "\r\r" + "Download Failed! ", kAppTitle,
                          MessageIcon::Critical);
      return false;
    }
  }
  if (platform.FileExists(UpdaterFile)) {
    bool started = platform.StartProcess(
        UpdaterCommandLine(ProgramURL, ProgramFile, UpdaterFile, ExtraParam));
    // Ending without a running updater would just make the tool vanish.
    if (!started) {
      platform.MessageBox(UpdaterFile + " could not be started!" + "\r" + "Update Cancled!",
                          kAppTitle, MessageIcon::Critical);
      return false;
    }
    if (before_end) before_end();
    platform.EndProcess();
  }
  platform.MessageBox(UpdaterFile + " not found!" + "\r" + "Update Cancled!", "File not found!",
                      MessageIcon::Critical);
  return false;
}

}  // namespace pulsator::WWWUpdate
