// What a back end hands to the program: one object per role. The roles may
// come from different implementations chosen at run time (the hot keys of a
// desktop portal beside the clicks of X11, say); the main window hands each
// subsystem only the roles it uses.
#pragma once

#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/event_loop.h"
#include "platform/file_services.h"
#include "platform/global_hot_keys.h"
#include "platform/pointer_input.h"
#include "platform/process_services.h"
#include "platform/profile_strings.h"
#include "platform/signatures.h"
#include "platform/single_instance.h"
#include "platform/timer.h"
#include "platform/update_services.h"

namespace pulsator {

struct PlatformServices {
  PointerInput& pointer;
  GlobalHotKeys& hot_keys;
  EventLoop& loop;
  TimerService& timers;
  Desktop& desktop;
  ProfileStrings& profile;
  FileServices& files;
  ProcessServices& process;
  UpdateServices& update;
  SingleInstance& instance;
  SignatureService& signatures;

  // Every role from one object that implements them all (a scripted
  // platform, a back end that needs no choice).
  template <typename AllRoles>
  static PlatformServices Of(AllRoles& all) {
    return {all, all, all, all, all, all, all, all, all, all, all};
  }
};

}  // namespace pulsator
