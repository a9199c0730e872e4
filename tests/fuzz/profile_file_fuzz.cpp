// Fuzz target: the settings-file reader and writer (platform/portable/
// profile_file.*) on any file text. Never crashes; a write keeps every line
// it does not own byte for byte; every value written reads back as the same
// value read from a file of its line alone.
//
// Input: the file's text, then the section name and up to eight key/value
// pairs taken from the end of the input. Names are made the kind the
// program writes: no "=", no line break, no leading ";" or "[", no "]" in
// the section.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foreign_lines.h"
#include "memory_file_steps.h"
#include "platform/portable/profile_file.h"

namespace {

using pulsator::fuzz::Lower;
using pulsator::fuzz::TrimBlanks;

std::string Name(FuzzedDataProvider& data, const char* banned) {
  std::string name = TrimBlanks(data.ConsumeRandomLengthString(16));
  std::string clean;
  for (char c : name)
    if (std::string(banned).find(c) == std::string::npos && c != '\0') clean += c;
  clean = TrimBlanks(clean);
  if (clean.empty() || clean[0] == ';' || clean[0] == '[') clean = "K" + clean;
  return clean;
}

// Bytes as readable text: line breaks and other controls escaped.
std::string Shown(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
      if (c == '\n') out += '\n';
    }
  }
  return out;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace pulsator;
  FuzzedDataProvider data(bytes, size);
  std::string section = Name(data, "=\r\n]");
  std::vector<std::pair<std::string, std::string>> entries;
  std::vector<std::string> keys;
  int count = data.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < count; ++i) {
    std::string key = Name(data, "=\r\n");
    entries.emplace_back(key, data.ConsumeRandomLengthString(200));
    keys.push_back(key);
  }
  bool file_exists = data.ConsumeBool();
  std::string before = data.ConsumeRemainingBytesAsString();

  fuzz::MemoryFileSteps files;
  const std::string path = "/settings/p.ini";
  if (file_exists) files.files[path] = before;
  else before.clear();

  // The reader: any key of the old text, at most 149 characters.
  for (const std::string& key : keys)
    if (portable::ReadProfileString(section, key, path, files).size() > portable::kProfileValueMax)
      Fail("a value longer than 149 characters");

  if (std::error_code ec = portable::WriteProfileStrings(section, entries, path, files))
    Fail("the write failed: " + ec.message());
  if (files.files.size() != 1) Fail("a file was left beside the settings");
  const std::string& after = files.files[path];

  std::string problem = fuzz::ForeignLinesKept(before, after, section, keys);
  if (!problem.empty()) {
    std::string keys_text;
    for (const std::string& k : keys) keys_text += "[" + Shown(k) + "] ";
    Fail(Shown(problem) + "\nsection [" + Shown(section) + "] keys " + keys_text +
         "\n--- before:\n" + Shown(before) + "\n--- after:\n" + Shown(after));
  }

  // The last value of each key (names ignore case) reads back as it reads
  // from its line alone.
  std::map<std::string, std::pair<std::string, std::string>> last;
  for (const auto& [key, value] : entries) last[Lower(key)] = {key, value};
  for (const auto& [lower, entry] : last) {
    fuzz::MemoryFileSteps alone;
    portable::WriteProfileStrings(section, {entry}, path, alone);
    std::string expected = portable::ReadProfileString(section, entry.first, path, alone);
    std::string got = portable::ReadProfileString(section, entry.first, path, files);
    if (got != expected)
      Fail("key " + entry.first + " reads back as \"" + got + "\", not \"" + expected + "\"");
    // A value the reader takes as it stands comes back exactly.
    const std::string& value = entry.second;
    bool plain = value.size() <= portable::kProfileValueMax &&
                 value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos &&
                 TrimBlanks(value) == value &&
                 !(value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
                   value.back() == value[0]);
    if (plain && got != value) Fail("key " + entry.first + " lost its value \"" + value + "\"");
  }
  return 0;
}
