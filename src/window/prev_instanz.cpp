#include "window/prev_instanz.h"

#include <exception>

#include "window/product.h"

namespace pulsator::prevInstanz {

void CheckPrevInstance(Platform& platform) {
  bool running = false;
  try {
    running = platform.PreviousInstanceRunning(kAppTitle);
  } catch (const std::exception&) {
  }
  if (!running) return;
  // A failed activation changes nothing: this copy ends all the same.
  try {
    platform.ActivatePreviousInstance(kAppTitle);
  } catch (const std::exception&) {
  }
  platform.EndProcess();
}

}  // namespace pulsator::prevInstanz
