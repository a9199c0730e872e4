#include "platform/win32/input/foreground_reach.h"

#include <vector>

namespace pulsator::win32 {

IntegrityLevel IntegrityOf(HANDLE process) {
  IntegrityLevel result;
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) {
    result.denied = GetLastError() == ERROR_ACCESS_DENIED;
    return result;
  }
  DWORD size = 0;
  GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
  std::vector<BYTE> buffer(size ? size : 1);
  if (size && GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) {
    PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
    UCHAR count = *GetSidSubAuthorityCount(sid);
    if (count > 0) result.level = *GetSidSubAuthority(sid, count - 1);
  } else {
    result.denied = GetLastError() == ERROR_ACCESS_DENIED;
  }
  CloseHandle(token);
  return result;
}

IntegrityLevel IntegrityOfProcess(DWORD process_id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (!process) {
    IntegrityLevel result;
    result.denied = GetLastError() == ERROR_ACCESS_DENIED;
    return result;
  }
  IntegrityLevel result = IntegrityOf(process);
  CloseHandle(process);
  return result;
}

bool InputReaches(DWORD own, const IntegrityLevel& target) {
  if (target.level) return *target.level <= own;
  return !target.denied;
}

ForegroundReach::ForegroundReach(std::optional<DWORD> own_level) : own_(own_level) {}

bool ForegroundReach::Check() {
  // A system without integrity levels has no such barrier.
  if (!own_) return true;
  HWND window = GetForegroundWindow();
  if (!window) return true;  // nothing in front (a secure desktop, a switch under way)
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (window == window_ && process == process_) return reaches_;
  window_ = window;
  process_ = process;
  reaches_ = process == GetCurrentProcessId() || InputReaches(*own_, IntegrityOfProcess(process));
  return reaches_;
}

}  // namespace pulsator::win32
