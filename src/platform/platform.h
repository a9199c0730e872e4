// The services the tool asks of the operating system, in the tool's own
// terms. Declared once here; each back end (fake, x11, win32) implements all
// of it. No OS header is included above src/platform/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "platform/mouse_button.h"
#include "platform/signatures.h"
#include "platform/timer.h"
#include "platform/virtual_key.h"

namespace pulsator {

// Hot-key modifier flags; the values are part of the settings file. The
// Windows key (Super under X11) comes only from a hand-edited file: capture
// never sets it.
enum ModifierFlags : std::uint8_t { kModAlt = 1, kModControl = 2, kModShift = 4, kModWin = 8 };
// Every flag a hot key may carry; a key with any other bit is no key at all.
inline constexpr std::uint8_t kKnownModifiers = kModAlt | kModControl | kModShift | kModWin;

enum class CheckedStart {
  Started,
  Refused,     // the check did not accept it: nothing ran
  NotStarted,  // accepted, but the system did not start it
};
// Says whether a program whose bytes have this SHA-256 may run.
using AcceptProgram = std::function<bool(const std::optional<Sha256Digest>& sha256)>;

enum class HotKeyResult {
  Registered,
  Taken,         // another program (or another id of ours) holds the combination
  NotAvailable,  // this keyboard cannot produce the key
};

enum class MessageIcon { None, Error, Information };

// One "key=value" of a settings-file section.
using ProfileEntry = std::pair<std::string, std::string>;

// What one reading of a settings-file section gave.
struct ProfileValues {
  std::vector<std::string> values;  // one per key asked
  std::error_code error;            // the file is there but was not read
};

// Thrown by a scripted platform's EndProcess so tests can watch the end;
// real platforms end the process instead.
struct ProcessEnded {};

// The cryptography that checks a signed release (platform/signatures.h) is
// part of it.
class Platform : public TimerService, public SignatureService {
 public:
  // --- Clicks and feedback ----------------------------------------------------
  // Presses or releases a mouse button where the pointer is; the pointer
  // does not move.
  virtual void SendButton(MouseButton button, bool down) = 0;
  // One tick's two events of the button at once, in order: a press and a
  // release, or (`repress`) a release and a new press of a button that
  // stays down.
  virtual void SendClick(MouseButton button, bool repress) = 0;
  // False when the window in front belongs to a program that our clicks
  // cannot reach (on Windows: one running with higher rights, such as a game
  // started as administrator), which the system drops without a word.
  // Cheap enough to ask at every tick.
  virtual bool InputReachesForeground() = 0;
  // The desktop's short alert sound.
  virtual void Beep() = 0;
  // A modal message box with an OK button; returns when it is closed.
  virtual void ShowMessage(const std::string& text, const std::string& title,
                           MessageIcon icon) = 0;

  // --- Event loop ---------------------------------------------------------------
  // Handles the events already waiting (timer ticks, hot keys, input) once.
  // Code above the platform calls it only through ReenterEventLoop
  // (event_loop_reentry.h).
  virtual void ProcessPendingEvents() = 0;
  // While raised, the event loop's thread runs ahead of ordinary programs
  // where the system allows it, so that its ticks keep time on a busy machine
  // (a game using every core). Where the system refuses, nothing changes.
  // Lowering always returns the thread to normal.
  virtual void SetTickPriority(bool raised) = 0;

  // --- Windows ------------------------------------------------------------------
  // Puts the form on screen as a window that follows the form's properties
  // (shown or hidden as the form says) and feeds the user's input back into
  // it, until CloseWindow or the platform's end.
  virtual void OpenWindow(Form& form) = 0;
  virtual void CloseWindow(Form& form) = 0;
  // The decimal separator of the user's own number format, as the user reads
  // and types numbers ("," in a German setting; "." where none is set). Asked
  // each time, so a change of the user's settings shows at the next number.
  virtual std::string DecimalSeparator() = 0;

  // --- Global hot keys ------------------------------------------------------------
  // Where presses go: the id of the hot key pressed. Each physical press
  // arrives once; a held key's repeat does not.
  virtual void SetHotKeyHandler(std::function<void(int id)> on_press) = 0;
  // A system-wide hot key: modifier flags and a key. An id holds one key at
  // a time.
  virtual HotKeyResult RegisterHotKey(int id, std::uint8_t modifiers, VirtualKey key) = 0;
  virtual void UnregisterHotKey(int id) = 0;

  // --- The settings file (profile strings) -------------------------------------------
  // The values of the keys in section, each at most 149 characters and
  // empty when missing, from one reading of the file. A file that is there
  // but cannot be read (no right to, no plain file, far too large for
  // settings) reads as empty, with the error saying why; a missing one is no
  // error. Never waits for a writer.
  virtual ProfileValues ReadProfileStrings(const std::string& section,
                                           const std::vector<std::string>& keys,
                                           const std::string& path) = 0;
  // One key's value.
  std::string ReadProfileString(const std::string& section, const std::string& key,
                                const std::string& path) {
    return ReadProfileStrings(section, {key}, path).values.at(0);
  }
  // Sets each key (replacing its line, or adding it at the end of the
  // section, in the order given). On failure the file keeps its old content
  // where the system allows, and the error says why.
  virtual std::error_code WriteProfileStrings(const std::string& section,
                                              const std::vector<ProfileEntry>& entries,
                                              const std::string& path) = 0;

  // --- Process and files -------------------------------------------------------------
  // Paths are UTF-8 text.
  virtual std::string ExecutableDirectory() = 0;
  virtual std::string ExecutableName() = 0;  // file name without extension
  // The executable's file name as it lies in its folder ("Pulsator.exe", "pulsator").
  virtual std::string ExecutableFileName() = 0;
  // The folder for the settings file, made if missing: the executable's own
  // folder, except where the system keeps an installed program's files out of
  // the user's reach (there: the user's configuration folder).
  virtual std::string SettingsDirectory() = 0;
  virtual std::string CurrentDirectory() = 0;
  // Relative names are taken from the current directory.
  virtual bool FileExists(const std::string& path) = 0;
  // Creates the file, or empties an existing plain file; never through a
  // symbolic link, never waiting on what is no plain file (a pipe).
  virtual bool CreateEmptyFile(const std::string& path) = 0;
  // The whole content of a file of at most `limit` bytes; none when it is
  // missing, unreadable or longer.
  virtual std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) = 0;
  // True when the file is gone afterwards (or was never there).
  virtual bool RemoveFile(const std::string& path) = 0;
  // Starts the program in `program_file` (a path; relative ones are taken
  // from the current directory, never from PATH) with `command_line` (its
  // name, then its arguments) in a normal, focused window, without waiting
  // for it, in `working_directory` (empty: this process's current
  // directory); but only when `accept` takes the SHA-256 of the bytes that
  // would run (none when they cannot be read). The file is checked and
  // started as one: whatever happens to it meanwhile, what runs is what was
  // checked.
  virtual CheckedStart StartCheckedProgram(const std::string& program_file,
                                           const std::string& command_line,
                                           const std::string& working_directory,
                                           const AcceptProgram& accept) = 0;
  // Ends the process at once; nothing is unwound.
  [[noreturn]] virtual void EndProcess() = 0;
  // Where the system tells the program that it must end: a termination
  // signal, the end of the desktop session, the loss of the window's display.
  // Called on the UI thread between two events; the program releases what it
  // holds and ends through EndProcess. Should it return, the platform ends
  // the process itself. Null: the platform only ends the process.
  virtual void SetQuitHandler(std::function<void()> on_quit) = 0;

  // --- Updates ---------------------------------------------------------------------------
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

  // --- Single instance -------------------------------------------------------------------
  // True when another copy of this program (named app_name) runs.
  virtual bool AnotherInstanceRunning(const std::string& app_name) = 0;
  // Restores the running copy's window and brings it to the front.
  virtual void ActivateOtherInstance(const std::string& app_name) = 0;
};

}  // namespace pulsator
