#include "platform/linux/wlroots/sway_config.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <utility>

namespace pulsator::wlroots {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// sway's modifier names (compared regardless of case) and their mask bits.
std::optional<std::uint32_t> ModifierBit(const std::string& name) {
  static const std::map<std::string, std::uint32_t> kBits = {
      {"shift", 1},  {"lock", 2},   {"caps", 2},  {"ctrl", 4},  {"control", 4}, {"mod1", 8},  {"alt", 8},
      {"mod2", 16},  {"mod3", 32},  {"mod4", 64}, {"super", 64}, {"logo", 64},  {"mod5", 128}};
  auto it = kBits.find(Lower(name));
  if (it == kBits.end()) return std::nullopt;
  return it->second;
}

// Words split at blanks; a quoted word keeps its blanks and loses its quotes.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char c : line) {
    if (quote) {
      if (c == quote) quote = 0;
      else word += c;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

// The lines sway runs: comments dropped, continued lines joined, and each
// line inside a `{ }` block prefixed with the block's head.
std::vector<std::string> Commands(const std::string& text) {
  std::vector<std::string> raw;
  std::istringstream in(text);
  std::string line, joined;
  while (std::getline(in, line)) {
    std::string trimmed = Trimmed(line);
    if (joined.empty() && (trimmed.empty() || trimmed[0] == '#')) continue;
    if (!trimmed.empty() && trimmed.back() == '\\') {
      joined += trimmed.substr(0, trimmed.size() - 1) + " ";
      continue;
    }
    raw.push_back(Trimmed(joined + trimmed));
    joined.clear();
  }
  if (!joined.empty()) raw.push_back(Trimmed(joined));

  std::vector<std::string> commands;
  std::vector<std::string> heads;
  for (const std::string& line : raw) {
    if (line == "}") {
      if (!heads.empty()) heads.pop_back();
      continue;
    }
    std::string prefix;
    for (const std::string& head : heads) prefix += head + " ";
    if (line.back() == '{') {
      heads.push_back(Trimmed(line.substr(0, line.size() - 1)));
      continue;
    }
    commands.push_back(prefix + line);
  }
  return commands;
}

// Replaces the variables in a line, the longest name first where several
// start at the same place, as sway does.
std::string Replaced(const std::string& line, const std::vector<std::pair<std::string, std::string>>& variables) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    bool replaced = false;
    if (line[i] == '$') {
      for (const auto& [name, value] : variables)  // sorted: longest first
        if (line.compare(i, name.size(), name) == 0) {
          out += value;
          i += name.size();
          replaced = true;
          break;
        }
    }
    if (!replaced) out += line[i++];
  }
  return out;
}

}  // namespace

std::optional<SwayCombo> ReadSwayCombo(const std::string& text) {
  SwayCombo combo;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('+', start), text.size());
    const std::string part = text.substr(start, end - start);
    start = end + 1;
    if (part.empty()) return std::nullopt;
    if (std::optional<std::uint32_t> bit = ModifierBit(part))
      combo.modifiers |= *bit;
    else
      combo.keys.push_back(Lower(part));
  }
  if (combo.keys.empty()) return std::nullopt;
  std::sort(combo.keys.begin(), combo.keys.end());
  return combo;
}

namespace {

struct Reading {
  const IncludeReader& read_include;
  std::vector<std::pair<std::string, std::string>> variables;  // longest name first
  std::vector<std::string> seen_paths;  // sway reads each file once
  std::vector<std::string> combos;
};

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void ReadFile(Reading& reading, const std::string& text, const std::string& path, int depth) {
  for (const std::string& command : Commands(text)) {
    std::vector<std::string> words = Words(command);
    if (words.empty()) continue;
    if (words[0] == "set" && words.size() >= 3 && words[1].size() > 1 && words[1][0] == '$') {
      std::string value =
          Replaced(command.substr(command.find(words[1]) + words[1].size()), reading.variables);
      const std::string name = words[1];
      std::erase_if(reading.variables, [&](const auto& v) { return v.first == name; });
      reading.variables.emplace_back(name, Trimmed(value));
      std::stable_sort(reading.variables.begin(), reading.variables.end(),
                       [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
      continue;
    }
    words = Words(Replaced(command, reading.variables));
    if (words.empty()) continue;
    if (words[0] == "include" && words.size() >= 2) {
      if (!reading.read_include || depth >= 10) continue;
      for (const IncludedFile& file : reading.read_include(words[1], FolderOf(path))) {
        if (std::find(reading.seen_paths.begin(), reading.seen_paths.end(), file.path) != reading.seen_paths.end())
          continue;
        reading.seen_paths.push_back(file.path);
        ReadFile(reading, file.text, file.path, depth + 1);
      }
      continue;
    }
    std::size_t at = 0;
    if (words[0] == "mode") {
      // `mode [--pango_markup] <name> <command>`: a binding of that mode.
      at = 1;
      while (at < words.size() && words[at].rfind("--", 0) == 0) ++at;
      if (at >= words.size() || words[at] != "default") continue;
      ++at;
    }
    if (at >= words.size() || words[at] != "bindsym") continue;
    ++at;
    while (at < words.size() && words[at].rfind("--", 0) == 0) ++at;
    if (at < words.size()) reading.combos.push_back(words[at]);
  }
}

}  // namespace

std::vector<std::string> BoundCombos(const std::string& config_text, const std::string& config_path,
                                     const IncludeReader& read_include) {
  Reading reading{read_include, {}, {config_path}, {}};
  ReadFile(reading, config_text, config_path, 0);
  return std::move(reading.combos);
}

bool BindsCombo(const std::vector<std::string>& combos, const SwayCombo& combo) {
  return std::any_of(combos.begin(), combos.end(), [&](const std::string& text) {
    const std::optional<SwayCombo> bound = ReadSwayCombo(text);
    return bound && *bound == combo;
  });
}

}  // namespace pulsator::wlroots
