// The identity of the test builds of the tool and the updater: signed with
// the test key (test_release_key.pem beside this file), and pointed at the
// test's own https server, whose address and certificate authority come
// from the environment:
//   PULSATOR_TEST_UPDATE_BASE  the server's base address (default: as configured)
//   PULSATOR_TEST_CA_FILE      a PEM file of the authority that signed its certificate
// Release builds link src/release/this_release.cpp instead and read neither.
#include <cstdlib>

#include "release/release_identity.h"

// Marks a test build in its bytes: scripts/sign_release.sh signs a file
// that carries it with the test key only, never as a release.
extern "C" [[gnu::used]] const char pulsator_test_build_marker[] = "pulsator-test-build: not for release";

namespace pulsator {

const ReleaseIdentity& ThisRelease() {
  static const ReleaseIdentity release = [] {
    ReleaseIdentity identity = ConfiguredRelease();
    if (const char* base = std::getenv("PULSATOR_TEST_UPDATE_BASE"); base && *base)
      identity.base_address = base;
    if (const char* ca = std::getenv("PULSATOR_TEST_CA_FILE"); ca && *ca) identity.ca_file = ca;
    return identity;
  }();
  return release;
}

}  // namespace pulsator
