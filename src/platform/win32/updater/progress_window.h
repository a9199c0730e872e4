// The updater's progress window on Windows: a small window with a caption,
// a progress bar and a Cancel button, shown while a transfer runs on a
// thread of its own. The window's thread runs the message loop meanwhile,
// so the window answers and Cancel is seen at once; the transfer notices it
// between two reads (a silent server holds it until WinINet's time-out).
#pragma once

#include <functional>
#include <string>

#include "platform/win32/update/web_download.h"

namespace pulsator::win32 {

// Runs `transfer` on another thread with a control whose cancel flag the
// Cancel button (or closing the window) sets and whose progress moves the
// bar; returns its result when it has ended.
FetchResult RunWithProgress(const std::wstring& title, const std::wstring& text,
                            const std::function<FetchResult(const FetchControl&)>& transfer);

}  // namespace pulsator::win32
