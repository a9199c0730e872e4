#include "release/release_statement.h"

#include <vector>

#include "release/version.h"

namespace pulsator {
namespace {

constexpr std::string_view kStatementHeading = "pulsator-release-statement 1";

// The lines of the text, each of which must end in a line feed.
std::optional<std::vector<std::string_view>> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The value of "<key> <value>"; none when the line is another key's.
std::optional<std::string_view> Field(std::string_view line, std::string_view key) {
  if (line.size() <= key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != ' ')
    return std::nullopt;
  return line.substr(key.size() + 1);
}

template <size_t N>
bool ReadHex(std::string_view hex, std::array<std::uint8_t, N>& out) {
  if (hex.size() != 2 * N) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < N; ++i) {
    int high = digit(hex[2 * i]), low = digit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

}  // namespace

bool IsBareFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
      return false;
  return true;
}

std::optional<ReleaseStatement> ParseReleaseStatement(std::string_view text) {
  if (text.size() > kMaxStatementSize || text.find('\r') != std::string_view::npos)
    return std::nullopt;
  std::optional<std::vector<std::string_view>> lines = Lines(text);
  if (!lines || lines->size() != 5 || (*lines)[0] != kStatementHeading) return std::nullopt;
  auto file = Field((*lines)[1], "file");
  auto version = Field((*lines)[2], "version");
  auto sha256 = Field((*lines)[3], "sha256");
  auto signature = Field((*lines)[4], "signature");
  if (!file || !version || !sha256 || !signature) return std::nullopt;
  ReleaseStatement statement;
  if (!IsBareFileName(*file) || !ParseVersion(*version) || !ReadHex(*sha256, statement.sha256) ||
      !ReadHex(*signature, statement.signature))
    return std::nullopt;
  statement.signed_text = std::string(text.substr(0, text.size() - (*lines)[4].size() - 1));
  statement.file = std::string(*file);
  statement.version = std::string(*version);
  return statement;
}

std::string HexOf(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

}  // namespace pulsator
