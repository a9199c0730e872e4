#include "platform/win32/loop/power_throttling.h"

namespace pulsator::win32 {

ULONG OptOutOfPowerThrottling(const SetThrottling& set) {
  // A system that does not know a flag refuses the whole request.
  for (ULONG mask : {kThrottleExecutionSpeed | kThrottleTimerResolution, kThrottleExecutionSpeed})
    if (set(mask)) return mask;
  return 0;
}

ULONG OptOutOfPowerThrottling() {
  struct State { ULONG version, control_mask, state_mask; };
  constexpr int kProcessPowerThrottling = 4;  // PROCESS_INFORMATION_CLASS
  using SetInformation = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
  // Windows 8 and later; looked up so that the program still starts on 7.
  auto set_information = reinterpret_cast<SetInformation>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetProcessInformation")));
  if (!set_information) return 0;
  return OptOutOfPowerThrottling([set_information](ULONG control_mask) {
    State state{1, control_mask, 0};  // taken over, and off
    return set_information(GetCurrentProcess(), kProcessPowerThrottling, &state,
                           sizeof(state)) != FALSE;
  });
}

}  // namespace pulsator::win32
