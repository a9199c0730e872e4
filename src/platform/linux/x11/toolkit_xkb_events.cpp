#include "platform/linux/x11/toolkit_xkb_events.h"

#include <xcb/xcb.h>
// The header names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdint>
#include <cstdlib>

namespace pulsator::x11 {

bool LeaveButtonsOutOfKeyboardState(void* connection) {
  auto* c = static_cast<xcb_connection_t*>(connection);
  if (!c) return false;
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
  if (!xkb || !xkb->present) return false;
  constexpr std::uint16_t kAllParts = 0x3FFF;
  xcb_xkb_select_events_details_t details{};
  details.affectState = kAllParts;
  details.stateDetails = kAllParts & ~XCB_XKB_STATE_PART_POINTER_BUTTONS;
  // Only the state events' details change; every other selection stays.
  xcb_void_cookie_t cookie = xcb_xkb_select_events_aux_checked(
      c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, 0, 0, &details);
  xcb_generic_error_t* error = xcb_request_check(c, cookie);
  if (!error) return true;
  std::free(error);
  return false;
}

}  // namespace pulsator::x11
