// A release build's identity: the configured settings, nothing else.
#include "release/release_identity.h"

namespace pulsator {

const ReleaseIdentity& ThisRelease() {
  static const ReleaseIdentity release = ConfiguredRelease();
  return release;
}

}  // namespace pulsator
