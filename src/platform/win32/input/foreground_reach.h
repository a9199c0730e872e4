// Whether our synthetic input reaches the window in front. Windows drops the
// input of a process sent to one of a higher integrity level (User Interface
// Privilege Isolation) and tells the sender nothing: a game run as
// administrator gets no clicks from a tool that is not.
#pragma once

#include "platform/win32/windows_api.h"

#include <optional>

namespace pulsator::win32 {

// A process's integrity level (the RID of its token's mandatory label:
// 0x1000 low, 0x2000 medium, 0x3000 high, 0x4000 system), as far as the
// system lets us read it.
struct IntegrityLevel {
  std::optional<DWORD> level;
  bool denied = false;  // the system refused to open the process or its token
};
IntegrityLevel IntegrityOf(HANDLE process);
IntegrityLevel IntegrityOfProcess(DWORD process_id);

// Input from a process at `own` level reaches one at the same level or
// below. One we may not even look at runs above us; one we learn nothing of
// gets the benefit of the doubt (no false alarm).
bool InputReaches(DWORD own, const IntegrityLevel& target);

class ForegroundReach {
 public:
  // Our own level: this process's, or the one a test poses.
  explicit ForegroundReach(std::optional<DWORD> own_level = IntegrityOf(GetCurrentProcess()).level);
  // For the window in front now; the answer is kept per window and process,
  // so asking at every tick costs two calls.
  bool Check();

 private:
  std::optional<DWORD> own_;
  HWND window_ = nullptr;
  DWORD process_ = 0;
  bool reaches_ = true;
};

}  // namespace pulsator::win32
