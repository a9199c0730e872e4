// A blocking download of one address into one file, with libcurl.
#pragma once

#include <string>

namespace pulsator::posix {

// Follows redirects; an HTTP error status is a failure. The data goes to a
// temporary file beside the target, renamed over it only when complete, so
// after a failure the target is absent (or as it was).
bool DownloadToFile(const std::string& url, const std::string& file);

}  // namespace pulsator::posix
