#include "platform/win32/files/profile_encoding.h"

#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"

namespace pulsator::win32 {
namespace {

constexpr char kUtf16Mark[] = "\xFF\xFE";
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

std::wstring FromAnsi(const std::string& text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string ToAnsi(const std::wstring& text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int length = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace

ProfileFileText DecodeProfileFile(const std::string& bytes) {
  if (bytes.rfind(kUtf16Mark, 0) == 0) {
    std::wstring wide((bytes.size() - 2) / 2, L'\0');
    for (size_t i = 0; i < wide.size(); ++i)
      wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                     (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    return {ProfileEncoding::Utf16, Narrow(wide)};
  }
  if (bytes.rfind(kUtf8Mark, 0) == 0) return {ProfileEncoding::Utf8, bytes};
  return {ProfileEncoding::Ansi, bytes};
}

std::string EncodeProfileFile(const ProfileFileText& file) {
  if (file.encoding != ProfileEncoding::Utf16) return file.text;
  std::wstring wide = Widen(file.text);
  std::string bytes = kUtf16Mark;
  for (wchar_t c : wide) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

std::string ToFileText(const std::string& utf8, ProfileEncoding encoding) {
  return encoding == ProfileEncoding::Ansi ? ToAnsi(Widen(utf8)) : utf8;
}

std::string FromFileText(const std::string& text, ProfileEncoding encoding) {
  return encoding == ProfileEncoding::Ansi ? Narrow(FromAnsi(text)) : text;
}

}  // namespace pulsator::win32
