// The updater's work, from its command line to the new program running:
// wait for the tool to end, fetch the new program and its signature into
// temporary files beside it, check the signature, keep the old program as
// "<file>.old", put the new one in its place in one step and start it. Any
// failure leaves the old program in place and starts it again, and a
// message says what failed.
#pragma once

#include <chrono>
#include <string_view>

#include "release/release_identity.h"
#include "updater/updater_system.h"

namespace pulsator::updater {

// The updater's window and message boxes are titled so.
inline constexpr const char* kUpdaterTitle = "Pulsator Update";
// How long the tool may take to end after starting the updater.
inline constexpr std::chrono::milliseconds kProgramEndLimit{30000};

// The exit code: 0 when the new program runs, 1 after a failure the user was
// told of, 2 for a command line that is not the tool's.
int RunUpdateJob(const UpdaterServices& services, const ReleaseIdentity& release,
                 std::string_view arguments);

}  // namespace pulsator::updater
