// Replacing the whole content of a file so that a failure never leaves it
// half written.
#pragma once

#include <string>
#include <system_error>

#include "platform/portable/file_steps.h"

namespace pulsator::portable {

// Writes `text` as the file's new content. The text goes into a new file
// beside it, flushed to the disk, which then takes the file's place in one
// rename (the folder flushed too): a failure on the way (a full disk, a
// file system gone read-only) leaves the old file exactly as it was and no
// new file behind. Where no file can be made beside it (a folder the user
// may not write) but the file itself may be written, it is written in place,
// with room for the new content reserved first. A file nobody may write is
// not changed (as Windows keeps a read-only file). The error says why the
// content could not be written.
std::error_code ReplaceFileContent(FileSteps& steps, const std::string& path,
                                   const std::string& text);

}  // namespace pulsator::portable
