// The keys the tests bind and press, by virtual-key code: the default hot
// keys (Pause, End, F8) and the right Windows key.
#pragma once

#include "platform/virtual_key.h"

namespace pulsator {

inline constexpr VirtualKey kPause{19}, kEnd{35}, kF8{119}, kRightWin{92};

}  // namespace pulsator
