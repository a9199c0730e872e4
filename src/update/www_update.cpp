#include "update/www_update.h"

#include <exception>

#include "window/product.h"

namespace pulsator::WWWUpdate {
namespace {

bool Exists(Platform& platform, const std::string& file) {
  try {
    return platform.FileExists(file);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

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
  if (!Exists(platform, UpdaterFile)) {
    // Let the disabled label repaint before the download blocks the window.
    try {
      platform.DoEvents();
    } catch (const std::exception&) {
    }
    try {
      platform.DownloadToFile(UpdaterURL, UpdaterFile);
    } catch (const std::exception&) {
    }
    if (!Exists(platform, UpdaterFile)) {
      platform.MessageBox(UpdaterFile + "\r\r" + "Download Failed! ", kAppTitle,
                          MessageIcon::Critical);
      return false;
    }
  }
  if (Exists(platform, UpdaterFile)) {
    bool started = false;
    try {
      started = platform.StartProcess(UpdaterCommandLine(ProgramURL, ProgramFile, UpdaterFile,
                                                         ExtraParam));
    } catch (const std::exception&) {
    }
    // Ending without a running updater would just make the tool vanish.
    if (!started) {
      platform.MessageBox(UpdaterFile + " could not be started!" + "\r" + "Update Cancled!",
                          kAppTitle, MessageIcon::Critical);
      return false;
    }
    try {
      if (before_end) before_end();
    } catch (const std::exception&) {
    }
    platform.EndProcess();
  }
  platform.MessageBox(UpdaterFile + " not found!" + "\r" + "Update Cancled!", "File not found!",
                      MessageIcon::Critical);
  return false;
}

}  // namespace pulsator::WWWUpdate
