// The process asks Windows not to save power at the cost of its timing: not
// to run it slowly on efficiency cores (execution-speed throttling, Windows
// 10 1709 and later), which a tool minimized behind a full-screen game would
// otherwise be, and not to coarsen its timers while its window is hidden
// (Windows 11). Older systems know only part of the request or none of it.
#pragma once

#include "platform/win32/windows_api.h"

#include <functional>

namespace pulsator::win32 {

inline constexpr ULONG kThrottleExecutionSpeed = 0x1;
inline constexpr ULONG kThrottleTimerResolution = 0x4;

// Hands one request (the throttling the process takes control of, all of it
// switched off) to the system; false when the system refuses it.
using SetThrottling = std::function<bool(ULONG control_mask)>;

// Asks for both opt-outs, then, where the system refuses the pair, for the
// one it may know. Returns what the system took: 0 for nothing.
ULONG OptOutOfPowerThrottling(const SetThrottling& set);
// The same for this process, through SetProcessInformation where it exists.
ULONG OptOutOfPowerThrottling();

}  // namespace pulsator::win32
