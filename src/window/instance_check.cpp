#include "window/instance_check.h"

#include "core/product.h"

namespace pulsator {

void EndIfAnotherCopyRuns(Platform& platform) {
  if (!platform.AnotherInstanceRunning(kAppTitle)) return;
  // A failed activation changes nothing: this copy ends all the same.
  platform.ActivateOtherInstance(kAppTitle);
  platform.EndProcess();
}

}  // namespace pulsator
