// The instance check: a second start brings the running copy to the front and ends.
#pragma once

#include "platform/platform.h"

namespace pulsator::prevInstanz {

// Returns when no other copy runs; otherwise activates it and ends the process.
void CheckPrevInstance(Platform& platform);

}  // namespace pulsator::prevInstanz
