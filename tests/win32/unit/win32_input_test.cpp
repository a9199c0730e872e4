// The clicks as games read them: raw input (WM_INPUT) reports the physical
// button. Each channel presses the button it names, also where the user has
// swapped the buttons for the left hand (the system then turns that physical
// button's press into the other button's window messages, as it does for the
// user's own press).
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/input/win32_pointer_input.h"
#include "platform/win32/win32_platform.h"
#include "win32_test_support.h"

namespace pulsator::win32 {
namespace {

std::vector<USHORT> g_raw_buttons;

LRESULT CALLBACK RawProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INPUT) {
    RAWINPUT raw{};
    UINT size = sizeof(raw);
    if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lparam), RID_INPUT, &raw, &size,
                        sizeof(RAWINPUTHEADER)) != static_cast<UINT>(-1) &&
        raw.header.dwType == RIM_TYPEMOUSE && raw.data.mouse.usButtonFlags)
      g_raw_buttons.push_back(raw.data.mouse.usButtonFlags);
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

class RawInputTest : public ::testing::Test {
 protected:
  RawInputTest() {
    swapped_before_ = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &RawProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PulsatorRawInputTest";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"raw", WS_POPUP | WS_VISIBLE, 0, 0,
                              200, 200, nullptr, nullptr, wc.hInstance, nullptr);
    SetCursorPos(100, 100);
    RAWINPUTDEVICE mouse{0x01, 0x02, RIDEV_INPUTSINK, window_};  // generic desktop, mouse
    registered_ = RegisterRawInputDevices(&mouse, 1, sizeof(mouse)) != FALSE;
    g_raw_buttons.clear();
  }
  ~RawInputTest() override {
    SwapMouseButton(swapped_before_);
    DestroyWindow(window_);
  }

  Win32Platform platform;
  Win32PointerInput input;
  HWND window_ = nullptr;
  bool registered_ = false;
  bool swapped_before_ = false;
};

TEST_F(RawInputTest, EachChannelPressesThePhysicalButtonItNamesSwappedOrNot) {
  ASSERT_TRUE(registered_);
  const std::vector<USHORT> expected{RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP,
                                     RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP};
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "buttons swapped for the left hand" : "buttons as they are");
    SwapMouseButton(swapped);
    g_raw_buttons.clear();
    input.SendButton(MouseButton::Left, true);
    input.SendButton(MouseButton::Left, false);
    input.SendButton(MouseButton::Right, true);
    input.SendButton(MouseButton::Right, false);
    EXPECT_TRUE(testing::PumpUntil(platform, [] { return g_raw_buttons.size() >= 4; }));
    EXPECT_EQ(g_raw_buttons, expected);
  }
}

TEST_F(RawInputTest, AClickAndARepressGoInOrder) {
  ASSERT_TRUE(registered_);
  SwapMouseButton(FALSE);
  input.SendClick(MouseButton::Left, false);
  input.SendButton(MouseButton::Right, true);
  input.SendClick(MouseButton::Right, true);
  input.SendButton(MouseButton::Right, false);
  const std::vector<USHORT> expected{RI_MOUSE_LEFT_BUTTON_DOWN,  RI_MOUSE_LEFT_BUTTON_UP,
                                     RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP,
                                     RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP};
  EXPECT_TRUE(testing::PumpUntil(platform, [] { return g_raw_buttons.size() >= 6; }));
  EXPECT_EQ(g_raw_buttons, expected);
}

}  // namespace
}  // namespace pulsator::win32
