// What the online update asks of the system besides files and signatures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pulsator {

class UpdateServices {
 public:
  // True when the system's package manager owns the program's files (the
  // Linux copy installed from the package): it updates them, the program
  // must not replace them itself.
  virtual bool InstalledByPackageManager() = 0;
  // Opens a web page in the user's browser; false when none could be asked.
  virtual bool OpenWebPage(const std::string& url) = 0;
  // Fetches one address into one file in the background and returns at once;
  // `done` runs later on the event loop's thread (modal loops included) with
  // the outcome. Whatever the answer, the file is complete or absent: never
  // partial. The server's certificate is checked, a redirect never leads from
  // https to plain http, no cached copy is taken, and only a "200 OK" answer
  // counts. An answer longer than `max_bytes` fails (as soon as it is
  // announced or has grown beyond it). The event loop keeps running meanwhile.
  virtual void StartDownload(const std::string& url, const std::string& file, std::uint64_t max_bytes,
                             std::function<void(bool ok)> done) = 0;

 protected:
  ~UpdateServices() = default;
};

}  // namespace pulsator
