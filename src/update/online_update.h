// The online update: makes sure the updater program is present beside the
// tool (downloading it when missing), starts it with the update command line
// and ends the tool.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

namespace pulsator {

struct UpdateRequest {
  std::string program_url;   // the new program
  std::string program_file;  // the running program's file name, passed on bare
  std::string updater_file;  // looked for in, and downloaded into, the current directory
  std::string updater_url;
  std::string extra_param;   // passed only when it is not blank
};

// The updater's command line, exactly as it is passed on (unquoted).
std::string UpdaterCommandLine(const UpdateRequest& request);

// Returns false when the update could not start (the user has been told
// why); when it starts, `before_end` runs and the process ends inside.
bool RunOnlineUpdate(Platform& platform, const UpdateRequest& request,
                     const std::function<void()>& before_end);

}  // namespace pulsator
