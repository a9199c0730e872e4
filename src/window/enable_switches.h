// A channel's enable check box: switching it on shows the channel's section
// (covering the "Disabled" label), its red indicator image and its hot-key
// label in the run colour; off hides the section and greys the label.
// Nothing here starts or stops a channel.
#pragma once

#include "core/channel.h"
#include "core/unsaved_changes.h"

namespace pulsator {

void ApplyEnableSwitch(Channel& channel, UnsavedChanges& unsaved);

}  // namespace pulsator
