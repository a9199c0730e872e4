// One running copy: a second start brings the running copy's window to the
// front and ends before it shows a window, reads settings or takes hot keys.
#pragma once

#include "platform/process_services.h"
#include "platform/single_instance.h"

namespace pulsator {

// Returns when no other copy runs; otherwise activates it and ends the process.
void EndIfAnotherCopyRuns(SingleInstance& instance, ProcessServices& process);

}  // namespace pulsator
