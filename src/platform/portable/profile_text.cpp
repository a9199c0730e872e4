#include "platform/portable/profile_text.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace pulsator::portable {
namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

struct Lines {
  std::vector<std::string> lines;  // without line ends
  std::vector<std::string> ends;   // each line's own end ("\r\n", "\n", or none at the very end)
  std::string eol = "\n";         // the end given to new lines: the file's first
  std::string bom;  // a UTF-8 byte-order mark before the first line, kept as it was
};

constexpr const char kUtf8Bom[] = "\xEF\xBB\xBF";

Lines Split(const std::string& text, const std::string& new_line_end = "\n") {
  Lines out;
  out.eol = new_line_end;
  size_t pos = 0;
  if (text.rfind(kUtf8Bom, 0) == 0) {
    out.bom = kUtf8Bom;
    pos = out.bom.size();
  }
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    std::string end;
    if (nl != std::string::npos) {
      end = "\n";
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
        end = "\r\n";
      }
    }
    if (out.ends.empty() && !end.empty()) out.eol = end;
    out.lines.push_back(line);
    out.ends.push_back(end);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return out;
}

// The section name of a "[name]" line.
std::optional<std::string> SectionOf(const std::string& line) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  size_t close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

// The key of a "key=value" line; comments and lines without "=" have none.
std::optional<std::string> KeyOf(const std::string& line) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return std::nullopt;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return std::nullopt;
  return Trim(t.substr(0, eq));
}

struct Place {
  std::optional<size_t> section;   // header line
  size_t section_end = 0;          // one past the section's last key line
  std::optional<size_t> key_line;
};

Place Locate(const Lines& file, const std::string& section, const std::string& key) {
  Place place;
  bool inside = false;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    const std::string& line = file.lines[i];
    if (auto name = SectionOf(line)) {
      if (inside) break;  // the first matching section is the one used
      if (SameName(*name, section)) {
        inside = true;
        place.section = i;
        place.section_end = i + 1;
      }
      continue;
    }
    if (!inside) continue;
    if (auto k = KeyOf(line)) {
      place.section_end = i + 1;
      if (!place.key_line && SameName(*k, key)) place.key_line = i;
    }
  }
  return place;
}

}  // namespace

std::string ProfileValue(const std::string& text, const std::string& section,
                         const std::string& key) {
  Lines file = Split(text);
  Place place = Locate(file, Trim(section), Trim(key));
  if (!place.key_line) return "";
  const std::string& line = file.lines[*place.key_line];
  std::string value = Trim(line.substr(line.find('=') + 1));
  if (auto nul = value.find('\0'); nul != std::string::npos) value.resize(nul);
  // A value in matching quotes is read without them.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (value.size() > kProfileValueMax) value.resize(kProfileValueMax);
  return value;
}

std::string WithProfileValues(const std::string& text, const std::string& section,
                              const std::vector<std::pair<std::string, std::string>>& entries,
                              const std::string& new_line_end) {
  Lines file = Split(text, new_line_end);
  std::string name = Trim(section);
  auto insert = [&file](size_t at, const std::string& line) {
    file.lines.insert(file.lines.begin() + static_cast<long>(at), line);
    file.ends.insert(file.ends.begin() + static_cast<long>(at), file.eol);
  };
  for (const auto& [key, value] : entries) {
    std::string k = Trim(key);
    Place place = Locate(file, name, k);
    // A line break in the value would split it into lines of its own.
    std::string entry = k + "=" + value.substr(0, value.find_first_of("\r\n"));
    if (place.key_line) {
      file.lines[*place.key_line] = entry;
    } else if (place.section) {
      insert(place.section_end, entry);
    } else {
      insert(file.lines.size(), "[" + name + "]");
      insert(file.lines.size(), entry);
    }
  }
  std::string out = file.bom;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    // A last line without an end that is last no more gets one.
    if (file.ends[i].empty() && i + 1 < file.lines.size()) file.ends[i] = file.eol;
    out += file.lines[i] + file.ends[i];
  }
  return out;
}

}  // namespace pulsator::portable
