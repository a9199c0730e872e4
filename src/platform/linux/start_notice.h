// The start-up notice that says where hot keys or clicks do not reach (on a
// Wayland desktop without the portals for them). It must never get in a
// game's way: it goes to the desktop's notification service, which takes no
// focus (a message box would: a compositor gives a program's new dialog the
// focus whatever the program asks), once per user and desktop situation,
// and never when the window starts minimized. Standard error and the window
// title say it at every start. The notes of what was shown are one line per
// situation in the user's state folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pulsator::linux_input {

// The situation a notice is shown once for: the desktop and what it says.
std::string NoticeSituation(std::string_view desktop, std::string_view notice);
// Whether `situation` is among the lines of `shown` (the notes so far).
bool NoticeShown(std::string_view shown, std::string_view situation);
// The notes with `situation` added.
std::string WithNoticeShown(std::string shown, std::string_view situation);

// The file of those notes: the state folder's "notices-shown"; empty where the
// user has no state folder.
std::string NoticeNotesFile();

// Sends the notice to the desktop's notification service as `app_title`'s,
// without waiting; `delivered` runs once the service has taken it (not
// where there is none, or it refused).
void NotifyDesktop(const std::string& app_title, const std::string& notice, std::function<void()> delivered);

}  // namespace pulsator::linux_input
