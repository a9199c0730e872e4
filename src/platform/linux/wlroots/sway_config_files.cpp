#include "platform/linux/wlroots/sway_config_files.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <wordexp.h>

namespace pulsator::wlroots {
namespace {

std::optional<std::string> FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string MainConfigPath(const std::string& config_text) {
  const std::string home = Variable("HOME");
  std::string config_home = Variable("XDG_CONFIG_HOME");
  if (config_home.empty()) config_home = home + "/.config";
  // sway's own order of places.
  for (const std::string& path : {home + "/.sway/config", config_home + "/sway/config", home + "/.i3/config",
                                  config_home + "/i3/config", std::string("/etc/sway/config"),
                                  std::string("/etc/i3/config")}) {
    const std::optional<std::string> text = FileText(path);
    if (text && *text == config_text) return path;
  }
  return {};
}

std::vector<IncludedFile> ReadIncludedFiles(const std::string& pattern, const std::string& including_folder) {
  std::vector<IncludedFile> files;
  std::string word = pattern;
  if (!word.empty() && word[0] != '/' && word[0] != '~' && word[0] != '$') {
    // Relative to a main file we could not find: nothing we could read.
    if (including_folder.empty()) return files;
    word = including_folder + "/" + word;
  }
  wordexp_t expanded{};
  // Never a command substitution: a configuration is no script of ours.
  if (wordexp(word.c_str(), &expanded, WRDE_NOCMD) != 0) return files;
  for (std::size_t i = 0; i < expanded.we_wordc; ++i) {
    const std::string path = expanded.we_wordv[i];
    if (std::optional<std::string> text = FileText(path)) files.push_back({path, std::move(*text)});
  }
  wordfree(&expanded);
  return files;
}

}  // namespace pulsator::wlroots
