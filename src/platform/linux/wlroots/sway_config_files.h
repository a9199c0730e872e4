// The files of the user's sway configuration: where sway looks for its main
// file, and the files an `include` line names (sway expands the pattern as a
// shell word: ~, $VARIABLES and globs, relative to the including file's
// folder).
#pragma once

#include <string>
#include <vector>

#include "platform/linux/wlroots/sway_config.h"

namespace pulsator::wlroots {

// The main file whose text is `config_text` (what sway's IPC gives back),
// among the places sway looks for it; empty where none matches (a file given
// with `sway -c`).
std::string MainConfigPath(const std::string& config_text);

// None for a relative pattern where the including file's folder is unknown.
std::vector<IncludedFile> ReadIncludedFiles(const std::string& pattern, const std::string& including_folder);

}  // namespace pulsator::wlroots
