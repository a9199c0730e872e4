// The settings file: reading and writing single values of a profile-string
// file through the platform, creating the file and the missing keys.
#pragma once

#include <string>

#include "platform/platform.h"

namespace pulsator::Ini {

std::string ReadIniValue(Platform& platform, const std::string& Section, const std::string& Key,
                         const std::string& FileName, const std::string& Default,
                         bool CreateMissing);
void WriteIniValue(Platform& platform, const std::string& Section, const std::string& Key,
                   const std::string& Value, const std::string& FileName, bool CreateMissing);
std::string ResolveFilePath(Platform& platform, const std::string& FileName);
void CreateEmptyFile(Platform& platform, const std::string& FileName);

}  // namespace pulsator::Ini
