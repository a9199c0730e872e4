#include "updater/updater_command_line.h"

#include "release/release_statement.h"

namespace pulsator::updater {
namespace {

constexpr std::string_view kUrl = "[URL]";
constexpr std::string_view kParam = " [PARAM1] ";
constexpr std::string_view kPath = " [PATH]";

bool Take(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace

std::optional<UpdaterArguments> ParseUpdaterArguments(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!Take(text, kUrl)) return std::nullopt;
  UpdaterArguments arguments;
  // An address has no blanks: it ends at the first one.
  size_t end = text.find(' ');
  if (end == 0 || end == std::string_view::npos) return std::nullopt;
  arguments.program_url = std::string(text.substr(0, end));
  text.remove_prefix(end);
  if (Take(text, kParam)) {
    size_t path = text.find(kPath);
    if (path == std::string_view::npos) return std::nullopt;
    arguments.extra = std::string(text.substr(0, path));
    text.remove_prefix(path);
  }
  if (!Take(text, kPath) || !IsBareFileName(text)) return std::nullopt;
  arguments.program_file = std::string(text);
  return arguments;
}

}  // namespace pulsator::updater
