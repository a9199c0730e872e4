// The online update: makes sure the updater program is present (downloading
// it when missing), starts it with the update command line and ends the tool.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

namespace pulsator::WWWUpdate {

// The updater's command line, exactly as it is passed on.
std::string UpdaterCommandLine(const std::string& ProgramURL, const std::string& ProgramFile,
                               const std::string& UpdaterFile, const std::string& ExtraParam);

// True when the updater was started (the process then ends inside this call,
// after `before_end` has run).
bool URLDownload(Platform& platform, const std::string& ProgramURL, const std::string& ProgramFile,
                 const std::string& UpdaterFile, const std::string& UpdaterURL,
                 const std::string& ExtraParam, const std::function<void()>& before_end);

}  // namespace pulsator::WWWUpdate
