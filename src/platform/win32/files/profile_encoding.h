// How a settings file's bytes hold its text, as the Windows profile functions
// read and write it: a file that starts with a UTF-16 (little-endian) or a
// UTF-8 byte-order mark is in that encoding, any other (a new one too) in the
// ANSI code page. The profile-file code works on the text in place, so the
// bytes of lines it does not change stay as they are; only what goes in and
// out (values, keys) is converted to and from the program's UTF-8.
#pragma once

#include <string>

namespace pulsator::win32 {

enum class ProfileEncoding { Ansi, Utf8, Utf16 };

struct ProfileFileText {
  ProfileEncoding encoding = ProfileEncoding::Ansi;
  // ANSI: the file's bytes. UTF-8: the file's bytes, its mark included.
  // UTF-16: the text after the mark, in UTF-8.
  std::string text;
};

ProfileFileText DecodeProfileFile(const std::string& bytes);
std::string EncodeProfileFile(const ProfileFileText& file);

// A key or value of the program (UTF-8) as the file's text holds it, and back.
std::string ToFileText(const std::string& utf8, ProfileEncoding encoding);
std::string FromFileText(const std::string& text, ProfileEncoding encoding);

}  // namespace pulsator::win32
