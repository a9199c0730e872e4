#include "update/www_update.h"
#include "window/form1.h"
#include "window/product.h"

namespace pulsator {

void Form1::www_Click() {
  // Disabled while the update runs, so a repeated click starts no second one.
  www.SetEnabled(false);
  WWWUpdate::URLDownload(platform, kProgramUrl, platform.ExecutableName() + ".exe", "Update.exe",
                         kUpdaterUrl, "", [this] { ReleaseHeldButtons(); });
  www.SetEnabled(true);
}

}  // namespace pulsator
