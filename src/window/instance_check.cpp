#include "window/instance_check.h"

#include "core/product.h"

namespace pulsator {

void EndIfAnotherCopyRuns(SingleInstance& instance, ProcessServices& process) {
  if (!instance.AnotherInstanceRunning(kAppTitle)) return;
  // A failed activation changes nothing: this copy ends all the same.
  instance.ActivateOtherInstance(kAppTitle);
  process.EndProcess();
}

}  // namespace pulsator
