// The updater's command line, as the tool passes it after the updater's own
// name: "[URL]" and the new program's address, optionally " [PARAM1] " and
// an extra word, then " [PATH]" and the program's file name, unquoted, with
// no other separators. The file name runs to the end of the line, blanks
// included.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pulsator::updater {

struct UpdaterArguments {
  std::string program_url;
  std::string extra;         // empty when there is no " [PARAM1] " part
  std::string program_file;  // a bare file name in the working directory
};

// None unless the text has that form and the file is a bare file name (the
// updater never writes outside the program's folder). Blanks before "[URL]"
// are skipped.
std::optional<UpdaterArguments> ParseUpdaterArguments(std::string_view text);

}  // namespace pulsator::updater
