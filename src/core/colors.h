// The window's colours (0x00BBGGRR) that carry meaning.
#pragma once

#include "platform/controls.h"

namespace pulsator {

inline constexpr Color kWhite = 0x00FFFFFF;
inline constexpr Color kBlack = 0x00000000;
// A hot-key label: running, stopped, switched off.
inline constexpr Color kRunningGreen = 0x00008000;
inline constexpr Color kStoppedRed = 0x000000FF;
inline constexpr Color kGrey = 0x00808080;
inline constexpr Color kDisabledGrey = kGrey;

}  // namespace pulsator
