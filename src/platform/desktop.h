// What the program shows the user through the desktop: its windows, message
// boxes, the alert sound, and numbers in the user's own format.
#pragma once

#include <string>

#include "platform/controls.h"

namespace pulsator {

enum class MessageIcon { None, Error, Information };

class Desktop {
 public:
  // Puts the form on screen as a window that follows the form's properties
  // (shown or hidden as the form says) and feeds the user's input back into
  // it, until CloseWindow or the platform's end.
  virtual void OpenWindow(Form& form) = 0;
  virtual void CloseWindow(Form& form) = 0;
  // A modal message box with an OK button; returns when it is closed.
  virtual void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) = 0;
  // The desktop's short alert sound.
  virtual void Beep() = 0;
  // The decimal separator of the user's own number format, as the user reads
  // and types numbers ("," in a German setting; "." where none is set). Asked
  // each time, so a change of the user's settings shows at the next number.
  virtual std::string DecimalSeparator() = 0;
  // The group (thousands) separator of the same format ("." in a German
  // setting, "," in an English one; empty where the format has none).
  virtual std::string GroupSeparator() = 0;

 protected:
  ~Desktop() = default;
};

}  // namespace pulsator
