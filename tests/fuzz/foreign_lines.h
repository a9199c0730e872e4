// The fuzz targets' check that a write keeps every line it does not own: the
// lines of the old text that cannot be a key the write sets come back byte
// for byte and in order, and every other line of the new text is one the
// write may add (its section's header, one of its keys).
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace pulsator::fuzz {

struct Line {
  std::string text;  // with its line end
  bool last_without_end;
};

inline std::vector<Line> LinesOf(const std::string& text) {
  std::vector<Line> lines;
  size_t pos = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) {
      lines.push_back({text.substr(pos), true});
      break;
    }
    lines.push_back({text.substr(pos, nl + 1 - pos), false});
    pos = nl + 1;
  }
  return lines;
}

inline std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

inline std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

inline std::string WithoutEnd(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// The line may be one of `keys` (a "key = value" line, any case).
inline bool MayBeKey(const std::string& line, const std::vector<std::string>& keys) {
  std::string t = WithoutEnd(line);
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  std::string name = Lower(TrimBlanks(t.substr(0, eq)));
  for (const std::string& k : keys)
    if (name == Lower(TrimBlanks(k))) return true;
  return false;
}

// The old line comes back as it was; a last line without an end may get one
// when lines follow it.
inline bool SameLine(const Line& old_line, const std::string& new_text) {
  return new_text == old_line.text ||
         (old_line.last_without_end &&
          (new_text == old_line.text + "\n" || new_text == old_line.text + "\r\n"));
}

// Where the check fails, a description; empty when every foreign line is kept.
inline std::string ForeignLinesKept(const std::string& before, const std::string& after,
                                    const std::string& section,
                                    const std::vector<std::string>& keys) {
  if (before.rfind("\xEF\xBB\xBF", 0) == 0 && after.rfind("\xEF\xBB\xBF", 0) != 0)
    return "the byte-order mark went";
  std::vector<Line> old_lines = LinesOf(before), new_lines = LinesOf(after);
  std::string header = Lower("[" + TrimBlanks(section) + "]");
  size_t j = 0;
  for (const Line& old_line : old_lines) {
    if (MayBeKey(old_line.text, keys)) continue;
    // Lines the write added may come first.
    while (j < new_lines.size() && !SameLine(old_line, new_lines[j].text) &&
           (MayBeKey(new_lines[j].text, keys) ||
            Lower(WithoutEnd(new_lines[j].text)) == header))
      ++j;
    if (j == new_lines.size()) return "lost or changed: " + old_line.text;
    if (!SameLine(old_line, new_lines[j].text)) return "lost or changed: " + old_line.text;
    ++j;
  }
  for (; j < new_lines.size(); ++j)
    if (!MayBeKey(new_lines[j].text, keys) && Lower(WithoutEnd(new_lines[j].text)) != header)
      return "a line no write makes: " + new_lines[j].text;
  return "";
}

}  // namespace pulsator::fuzz
