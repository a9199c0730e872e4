// The tool's own process: where it lies, starting another program (the
// checked updater), and its end.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/signatures.h"

namespace pulsator {

enum class CheckedStart {
  Started,
  Refused,     // the check did not accept it: nothing ran
  NotStarted,  // accepted, but the system did not start it
};
// Says whether a program whose bytes have this SHA-256 may run.
using AcceptProgram = std::function<bool(const std::optional<Sha256Digest>& sha256)>;

// Thrown by a scripted platform's EndProcess so tests can watch the end;
// real platforms end the process instead.
struct ProcessEnded {};

class ProcessServices {
 public:
  // Paths are UTF-8 text.
  virtual std::string ExecutableDirectory() = 0;
  virtual std::string ExecutableName() = 0;  // file name without extension
  // The executable's file name as it lies in its folder ("Pulsator.exe", "pulsator").
  virtual std::string ExecutableFileName() = 0;
  // The folder for the settings file, made if missing: the executable's own
  // folder, except where the system keeps an installed program's files out of
  // the user's reach (there: the user's configuration folder).
  virtual std::string SettingsDirectory() = 0;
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

 protected:
  ~ProcessServices() = default;
};

}  // namespace pulsator
