// Small files the program keeps for the user between runs, outside its
// settings: in the user's state folder ($XDG_STATE_HOME/pulsator, else
// ~/.local/state/pulsator), readable by the user alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace pulsator::posix {

// The state folder for these values: $XDG_STATE_HOME/pulsator, or
// HOME/.local/state/pulsator where the variable is unset, empty or not
// absolute. Empty where neither gives an absolute folder.
std::string StateFolderFor(const std::string& state_home, const std::string& home);
// This user's state folder (not made here).
std::string StateFolder();

// The file's text; none where it is missing, not a plain file, larger than
// `max_size` or unreadable. Never follows a symbolic link.
std::optional<std::string> ReadStateFile(const std::string& path, std::size_t max_size);
// Replaces the file as a whole: the text goes to a new file of its own
// (mode 0600) beside it, flushed, then renamed over the old one, so a
// reader sees the old text or the new, and a link in its place is replaced,
// never written through. Folders it adds are made 0700.
std::error_code WriteStateFile(const std::string& path, std::string_view text);
// Removes the file; a missing one is no error.
std::error_code RemoveStateFile(const std::string& path);

}  // namespace pulsator::posix
