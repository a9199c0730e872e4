#include "window/prev_instanz.h"

#include "window/product.h"

namespace pulsator::prevInstanz {

void CheckPrevInstance(Platform& platform) {
  if (!platform.PreviousInstanceRunning(kAppTitle)) return;
  // A failed activation changes nothing: this copy ends all the same.
  platform.ActivatePreviousInstance(kAppTitle);
  platform.EndProcess();
}

}  // namespace pulsator::prevInstanz
