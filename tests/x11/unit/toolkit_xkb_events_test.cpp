// The toolkit's X connection and the keyboard extension's state events,
// against a private Xvfb: once our clicks are left out, a button sent with
// XTest wakes that connection no more, while modifier changes still reach it.
#include "platform/linux/x11/toolkit_xkb_events.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
// The header names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

// Last: Xlib's macros would break the headers above.
#include "private_display.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pulsator::x11 {
namespace {

class ToolkitKeyboardState : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.Running()) << display_.Problem();
    // The toolkit's connection, selected as the toolkit selects: every
    // detail of the state events.
    toolkit_ = xcb_connect(display_.Name().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(toolkit_), 0);
    xcb_xkb_use_extension_reply_t* use = xcb_xkb_use_extension_reply(
        toolkit_, xcb_xkb_use_extension(toolkit_, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
    ASSERT_NE(use, nullptr);
    ASSERT_TRUE(use->supported);
    std::free(use);
    xkb_event_ = xcb_get_extension_data(toolkit_, &xcb_xkb_id)->first_event;
    xcb_xkb_select_events(toolkit_, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0,
                          XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, nullptr);
    StateEvents();
    keyboard_ = XOpenDisplay(display_.Name().c_str());
    ASSERT_NE(keyboard_, nullptr);
  }
  void TearDown() override {
    if (keyboard_) XCloseDisplay(keyboard_);
    if (toolkit_) xcb_disconnect(toolkit_);
  }

  // The state events the toolkit's connection has received: everything sent
  // before has arrived once both connections made a round trip.
  int StateEvents() {
    if (keyboard_) XSync(keyboard_, False);
    std::free(xcb_get_input_focus_reply(toolkit_, xcb_get_input_focus(toolkit_), nullptr));
    int count = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(toolkit_)) {
      auto* xkb = reinterpret_cast<xcb_xkb_state_notify_event_t*>(event);
      if ((event->response_type & 0x7F) == xkb_event_ && xkb->xkbType == XCB_XKB_STATE_NOTIFY) ++count;
      std::free(event);
    }
    return count;
  }
  int AfterClick() {
    XTestFakeButtonEvent(keyboard_, 1, True, CurrentTime);
    XTestFakeButtonEvent(keyboard_, 1, False, CurrentTime);
    return StateEvents();
  }
  int AfterShiftTap() {
    unsigned code = XKeysymToKeycode(keyboard_, XK_Shift_L);
    XTestFakeKeyEvent(keyboard_, code, True, CurrentTime);
    XTestFakeKeyEvent(keyboard_, code, False, CurrentTime);
    return StateEvents();
  }

  PrivateDisplay display_;
  xcb_connection_t* toolkit_ = nullptr;
  Display* keyboard_ = nullptr;
  int xkb_event_ = 0;
};

TEST_F(ToolkitKeyboardState, ClicksNoLongerWakeTheToolkitButModifiersStill) {
  ASSERT_GT(AfterClick(), 0) << "a click was no state event to begin with";
  ASSERT_TRUE(LeaveButtonsOutOfKeyboardState(toolkit_));
  EXPECT_EQ(AfterClick(), 0);
  EXPECT_GE(AfterShiftTap(), 2) << "a modifier's press and release";
  EXPECT_EQ(AfterClick(), 0) << "after a modifier change";
}

TEST(ToolkitKeyboardStateWithoutConnection, SaysSo) {
  EXPECT_FALSE(LeaveButtonsOutOfKeyboardState(nullptr));
}

}  // namespace
}  // namespace pulsator::x11
