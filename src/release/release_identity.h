// What a build of the tool and of its updater knows of its release: its
// version, where updates come from, and the public key releases are signed
// with. Fixed when the program is built (cmake/PulsatorRelease.cmake); each
// executable links exactly one identity.
#pragma once

#include <string>

#include "platform/signatures.h"

namespace pulsator {

struct ReleaseIdentity {
  std::string version;       // "1.04"
  std::string base_address;  // the update server, https, without a trailing slash
  std::string program_path;  // the new program on the server ("/Pulsatron/Pulsatron.exe")
  std::string updater_path;  // the updater on the server ("/Update.exe")
  std::string updater_file;  // the updater's file name beside the program ("Update.exe")
  P256PublicKey public_key{};
  // A certificate authority to trust for the update server instead of the
  // system's; set only by the test builds' identity, never by a release.
  std::string ca_file;
};

// This build's identity.
const ReleaseIdentity& ThisRelease();

// The settings the build was configured with (the generated part of the
// identity). ThisRelease() of a release build returns them unchanged.
ReleaseIdentity ConfiguredRelease();

}  // namespace pulsator
