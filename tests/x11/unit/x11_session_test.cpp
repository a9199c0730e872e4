// Global hot keys through the X session, against a private Xvfb: what a
// registration answers, what the server then holds, and which presses come
// back. A second connection plays the other clients and the keyboard (XTest).
#include "platform/linux/x11/x11_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/x11/x11_keymap.h"

// Last: Xlib's macros would break the headers above.
#include "private_display.h"
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pulsator::x11 {
namespace {

constexpr VirtualKey kF8{0x77}, kF9{0x78}, kF10{0x79}, kNumpad5{0x65};
constexpr VirtualKey kNoSymbol{0x5E};  // a reserved code

int g_other_error = 0;

// Errors of the test's own connection; the session records its own.
int RecordError(Display*, XErrorEvent* error) {
  g_other_error = error->error_code;
  return 0;
}

class X11HotKeyGrabs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Before any session opens: the session hands other connections' errors
    // to the handler it found.
    XSetErrorHandler(RecordError);
    display_ = new PrivateDisplay;
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(display_->Running()) << display_->Problem();
    ASSERT_TRUE(session_.Open(display_->Name().c_str()));
    other_ = XOpenDisplay(display_->Name().c_str());
    ASSERT_NE(other_, nullptr);
  }
  // Each case leaves the keyboard as it found it: locks off, no key down,
  // the US layout, no grab.
  void TearDown() override {
    if (layout_changed_) SetLayout("-layout us");
    if (other_) XCloseDisplay(other_);
  }

  // A new keyboard layout, as the desktop's layout settings load one.
  void SetLayout(const std::string& arguments) {
    layout_changed_ = true;
    std::string command = "setxkbmap -display " + display_->Name() + " " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // A layout-group switch, as the desktop's layout indicator makes it.
  void LockGroup(unsigned group) {
    ASSERT_TRUE(XkbLockGroup(other_, XkbUseCoreKbd, group));
    XSync(other_, False);
  }

  unsigned Code(KeySym symbol) { return XKeysymToKeycode(other_, symbol); }

  // Another client's passive grab; the X error it caused, 0 when none.
  int OtherGrab(KeySym symbol, unsigned modifiers) {
    g_other_error = 0;
    XGrabKey(other_, static_cast<int>(Code(symbol)), modifiers, DefaultRootWindow(other_), False,
             GrabModeAsync, GrabModeAsync);
    XSync(other_, False);
    return g_other_error;
  }
  int OtherGrabCode(unsigned code, unsigned modifiers) {
    g_other_error = 0;
    XGrabKey(other_, static_cast<int>(code), modifiers, DefaultRootWindow(other_), False,
             GrabModeAsync, GrabModeAsync);
    XSync(other_, False);
    return g_other_error;
  }
  void OtherUngrabCode(unsigned code, unsigned modifiers) {
    XUngrabKey(other_, static_cast<int>(code), modifiers, DefaultRootWindow(other_));
    XSync(other_, False);
  }
  void OtherUngrab(KeySym symbol, unsigned modifiers) {
    XUngrabKey(other_, static_cast<int>(Code(symbol)), modifiers, DefaultRootWindow(other_));
    XSync(other_, False);
  }

  // The keyboard: presses and releases as real key events.
  void Press(KeySym symbol) { XTestFakeKeyEvent(other_, Code(symbol), True, CurrentTime); }
  void Release(KeySym symbol) { XTestFakeKeyEvent(other_, Code(symbol), False, CurrentTime); }
  void Tap(KeySym symbol) {
    Press(symbol);
    Release(symbol);
  }
  // Every event the keyboard caused has reached the session when both
  // connections have made a round trip.
  std::vector<int> Presses() {
    XSync(other_, False);
    session_.Sync();
    return session_.ReadHotKeyPresses();
  }

  static PrivateDisplay* display_;
  Session session_;
  Display* other_ = nullptr;
  bool layout_changed_ = false;
};

PrivateDisplay* X11HotKeyGrabs::display_ = nullptr;

// A virtual key this keyboard map has symbols for but no key.
VirtualKey KeyMissingFromTheKeyboard(Display* display) {
  for (std::uint32_t code = 1; code < 256; ++code) {
    VirtualKey vk = static_cast<VirtualKey>(code);
    KeyBinding binding = BindingForVirtualKey(vk);
    if (binding.symbols.empty()) continue;
    bool on_keyboard = false;
    for (KeySymbol symbol : binding.symbols) on_keyboard |= XKeysymToKeycode(display, symbol) != 0;
    if (!on_keyboard) return vk;
  }
  return VirtualKey::NoKey;
}

TEST_F(X11HotKeyGrabs, RegistrationAnswersRegisteredTakenOrNotAvailable) {
  VirtualKey missing = KeyMissingFromTheKeyboard(other_);
  ASSERT_NE(CodeOf(missing), 0u) << "Xvfb's keyboard has every key";
  ASSERT_EQ(OtherGrab(XK_F10, 0), 0);

  struct Step {
    const char* what;
    int id;
    std::uint8_t modifiers;
    VirtualKey key;
    HotKeyResult expected;
  };
  const Step steps[] = {
      {"a free key", 0, 0, kF8, HotKeyResult::Registered},
      {"the same id on another key", 0, 0, kF9, HotKeyResult::Taken},
      {"another id on the same combination", 1, 0, kF8, HotKeyResult::Taken},
      {"the same key with Ctrl", 1, kModControl, kF8, HotKeyResult::Registered},
      {"a letter with Shift+Alt", 2, kModShift | kModAlt, VirtualKey{'A'}, HotKeyResult::Registered},
      {"a code with no X symbol", 3, 0, kNoSymbol, HotKeyResult::NotAvailable},
      {"a symbol with no key on this keyboard", 3, 0, missing, HotKeyResult::NotAvailable},
      {"a key another client holds", 3, 0, kF10, HotKeyResult::Taken},
  };
  for (const Step& step : steps)
    EXPECT_EQ(session_.GrabHotKey(step.id, step.modifiers, step.key), step.expected) << step.what;

  // The failed attempt left nothing behind: once the other client lets go,
  // the key is ours.
  OtherUngrab(XK_F10, 0);
  EXPECT_EQ(session_.GrabHotKey(3, 0, kF10), HotKeyResult::Registered);
  // A released id and its combination are free again.
  session_.UngrabHotKey(0);
  EXPECT_EQ(session_.GrabHotKey(4, 0, kF8), HotKeyResult::Registered);
  EXPECT_EQ(session_.GrabHotKey(0, 0, kF9), HotKeyResult::Registered);
}

TEST_F(X11HotKeyGrabs, ARegisteredKeyIsHeldInEveryLockStateAndReleasedByUnregister) {
  ASSERT_EQ(session_.GrabHotKey(0, kModControl, kF8), HotKeyResult::Registered);
  const unsigned lock_states[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
  for (unsigned locks : lock_states)
    EXPECT_EQ(OtherGrab(XK_F8, ControlMask | locks), BadAccess) << "lock state " << locks;
  session_.UngrabHotKey(0);
  for (unsigned locks : lock_states) {
    EXPECT_EQ(OtherGrab(XK_F8, ControlMask | locks), 0) << "still held in lock state " << locks;
    OtherUngrab(XK_F8, ControlMask | locks);
  }
}

// The Windows-key flag of a hand-edited file is Super, a key of its own; a
// flag no modifier has grabs nothing. Either way the bare key stays free.
TEST_F(X11HotKeyGrabs, TheWindowsKeyFlagIsSuperAndNoFlagIsDropped) {
  ASSERT_EQ(session_.GrabHotKey(0, kModWin, kF8), HotKeyResult::Registered);
  EXPECT_EQ(OtherGrab(XK_F8, Mod4Mask), BadAccess) << "Super+F8 is ours";
  EXPECT_EQ(OtherGrab(XK_F8, 0), 0) << "the bare key stays free";
  OtherUngrab(XK_F8, 0);
  Tap(XK_F8);
  EXPECT_EQ(Presses(), std::vector<int>{});
  Press(XK_Super_L);
  Tap(XK_F8);
  Release(XK_Super_L);
  EXPECT_EQ(Presses(), std::vector<int>{0});

  for (int unknown : {16, kModControl | 0x80}) {
    EXPECT_EQ(session_.GrabHotKey(1, static_cast<std::uint8_t>(unknown), kF9),
              HotKeyResult::NotAvailable)
        << int(unknown);
    EXPECT_EQ(OtherGrab(XK_F9, 0), 0) << "nothing grabbed for " << int(unknown);
    OtherUngrab(XK_F9, 0);
    EXPECT_EQ(OtherGrab(XK_F9, ControlMask), 0) << "nothing grabbed for " << int(unknown);
    OtherUngrab(XK_F9, ControlMask);
  }
}

TEST_F(X11HotKeyGrabs, EachPhysicalPressComesBackOnceAsItsId) {
  ASSERT_EQ(session_.GrabHotKey(7, 0, kF8), HotKeyResult::Registered);
  ASSERT_EQ(session_.GrabHotKey(8, kModControl, kF9), HotKeyResult::Registered);
  ASSERT_EQ(session_.GrabHotKey(9, 0, kNumpad5), HotKeyResult::Registered);

  struct Case {
    const char* what;
    std::vector<std::pair<KeySym, bool>> keys;  // symbol, down
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"a tap", {{XK_F8, true}, {XK_F8, false}}, {7}},
      {"two taps", {{XK_F8, true}, {XK_F8, false}, {XK_F8, true}, {XK_F8, false}}, {7, 7}},
      {"with its modifier",
       {{XK_Control_L, true}, {XK_F9, true}, {XK_F9, false}, {XK_Control_L, false}}, {8}},
      {"without its modifier", {{XK_F9, true}, {XK_F9, false}}, {}},
      {"another key", {{XK_F10, true}, {XK_F10, false}}, {}},
      {"a keypad digit with NumLock off", {{XK_KP_Begin, true}, {XK_KP_Begin, false}}, {}},
  };
  for (const Case& c : cases) {
    for (auto [symbol, down] : c.keys) (down ? Press(symbol) : Release(symbol));
    EXPECT_EQ(Presses(), c.ids) << c.what;
  }

  // With CapsLock and NumLock on, the same keys still count.
  Tap(XK_Caps_Lock);
  Tap(XK_Num_Lock);
  Tap(XK_F8);
  Press(XK_Control_L);
  Tap(XK_F9);
  Release(XK_Control_L);
  Tap(XK_KP_5);
  EXPECT_EQ(Presses(), (std::vector<int>{7, 8, 9})) << "with the locks on";
  Tap(XK_Caps_Lock);
  Tap(XK_Num_Lock);
  EXPECT_EQ(Presses(), std::vector<int>{});
}

TEST_F(X11HotKeyGrabs, APressIsAnsweredBeforeTheEventsBehindItAreRead) {
  ASSERT_EQ(session_.GrabHotKey(7, 0, kF8), HotKeyResult::Registered);
  ASSERT_EQ(session_.GrabHotKey(8, 0, kF9), HotKeyResult::Registered);
  Tap(XK_F8);
  Tap(XK_F9);
  XSync(other_, False);
  session_.Sync();  // every event of both taps is in the session's queue
  ASSERT_EQ(session_.NextHotKeyPress(), std::optional<int>(7));
  EXPECT_TRUE(session_.HasQueuedEvents()) << "the events behind the first press were read with it";
  EXPECT_EQ(session_.NextHotKeyPress(), std::optional<int>(8));
  EXPECT_EQ(session_.NextHotKeyPress(), std::nullopt);
  EXPECT_FALSE(session_.HasQueuedEvents());
}

TEST_F(X11HotKeyGrabs, AKeyHeldPastTheRepeatDelayCountsOnce) {
  ASSERT_EQ(session_.GrabHotKey(7, 0, kF8), HotKeyResult::Registered);
  XkbSetAutoRepeatRate(other_, XkbUseCoreKbd, 50, 10);  // from 50 ms, every 10 ms
  XAutoRepeatOn(other_);
  Press(XK_F8);
  XSync(other_, False);
  // The server repeats the key meanwhile: ten times or more.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Release(XK_F8);
  EXPECT_EQ(Presses(), std::vector<int>{7});
  Tap(XK_F8);
  EXPECT_EQ(Presses(), std::vector<int>{7}) << "the next press after the release";
}

TEST_F(X11HotKeyGrabs, PressesCountWhileAnotherClientGrabsTheKeyboard) {
  ASSERT_TRUE(session_.SeesKeysUnderActiveGrabs()) << "the server has no raw key events";
  ASSERT_EQ(session_.GrabHotKey(7, 0, kF8), HotKeyResult::Registered);
  ASSERT_EQ(session_.GrabHotKey(8, kModControl, kF9), HotKeyResult::Registered);
  // A full-screen game's grab: every key goes to the other client.
  ASSERT_EQ(XGrabKeyboard(other_, DefaultRootWindow(other_), False, GrabModeAsync, GrabModeAsync,
                          CurrentTime),
            GrabSuccess);
  XSync(other_, False);

  struct Case {
    const char* what;
    std::vector<std::pair<KeySym, bool>> keys;  // symbol, down
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"a tap", {{XK_F8, true}, {XK_F8, false}}, {7}},
      {"two taps", {{XK_F8, true}, {XK_F8, false}, {XK_F8, true}, {XK_F8, false}}, {7, 7}},
      {"with its modifier",
       {{XK_Control_L, true}, {XK_F9, true}, {XK_F9, false}, {XK_Control_L, false}}, {8}},
      {"with the right-hand modifier",
       {{XK_Control_R, true}, {XK_F9, true}, {XK_F9, false}, {XK_Control_R, false}}, {8}},
      {"without its modifier", {{XK_F9, true}, {XK_F9, false}}, {}},
      {"with one modifier too many",
       {{XK_Shift_L, true}, {XK_Control_L, true}, {XK_F9, true}, {XK_F9, false},
        {XK_Control_L, false}, {XK_Shift_L, false}}, {}},
      {"a modifier on a key that has none",
       {{XK_Alt_L, true}, {XK_F8, true}, {XK_F8, false}, {XK_Alt_L, false}}, {}},
      {"a key-down sent again while the key is down",
       {{XK_F8, true}, {XK_F8, true}, {XK_F8, true}, {XK_F8, false}}, {7}},
  };
  for (const Case& c : cases) {
    for (auto [symbol, down] : c.keys) (down ? Press(symbol) : Release(symbol));
    EXPECT_EQ(Presses(), c.ids) << c.what;
  }
  // CapsLock does not matter.
  Tap(XK_Caps_Lock);
  Tap(XK_F8);
  Tap(XK_Caps_Lock);
  EXPECT_EQ(Presses(), std::vector<int>{7}) << "with CapsLock on";

  // Held past the repeat delay: the server repeats it to the grabbing client.
  XkbSetAutoRepeatRate(other_, XkbUseCoreKbd, 50, 10);
  XAutoRepeatOn(other_);
  Press(XK_F8);
  XSync(other_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Release(XK_F8);
  EXPECT_EQ(Presses(), std::vector<int>{7}) << "a held key";

  // The grabbing client had every one of those keys: nothing was taken from it.
  int f8_presses = 0;
  while (XPending(other_) > 0) {
    XEvent event;
    XNextEvent(other_, &event);
    if (event.type == KeyPress && event.xkey.keycode == Code(XK_F8)) ++f8_presses;
  }
  EXPECT_GE(f8_presses, 10) << "the grabbing client missed presses";
  XUngrabKeyboard(other_, CurrentTime);
  XSync(other_, False);
  EXPECT_EQ(Presses(), std::vector<int>{});
}

TEST_F(X11HotKeyGrabs, AHotKeyPressedWhileOurGrabIsActiveCountsOnce) {
  // While a hot key is held, our own grab is active: the server sends us
  // every key as a grabbed event and keeps the raw ones from us.
  ASSERT_EQ(session_.GrabHotKey(7, 0, kF8), HotKeyResult::Registered);
  ASSERT_EQ(session_.GrabHotKey(8, kModControl, kF9), HotKeyResult::Registered);
  Press(XK_F8);
  Press(XK_Control_L);
  Tap(XK_F9);
  Release(XK_Control_L);
  Tap(XK_F9);
  Release(XK_F8);
  Tap(XK_F8);
  EXPECT_EQ(Presses(), (std::vector<int>{7, 8, 7}));
}

TEST_F(X11HotKeyGrabs, AHotKeyIsTheKeyThatProducesItsSymbolInTheCurrentLayout) {
  const unsigned y_key = Code(XK_y), z_key = Code(XK_z);  // in the US layout
  auto tap_code = [&](unsigned code) {
    XTestFakeKeyEvent(other_, code, True, CurrentTime);
    XTestFakeKeyEvent(other_, code, False, CurrentTime);
  };
  ASSERT_EQ(session_.GrabHotKey(5, 0, VirtualKey{'Y'}), HotKeyResult::Registered);
  tap_code(y_key);
  EXPECT_EQ(Presses(), std::vector<int>{5}) << "US layout";

  struct Step {
    const char* what;
    std::string layout;  // setxkbmap arguments; empty: a group switch
    unsigned group;
    unsigned y_now;      // the key that types y after the step
  };
  const Step steps[] = {
      {"German layout: y and z change places", "-layout de", 0, z_key},
      {"back to US", "-layout us", 0, y_key},
      {"US and German, first group", "-layout us,de", 0, y_key},
      {"switched to the German group", "", 1, z_key},
      {"switched back to the US group", "", 0, y_key},
  };
  for (const Step& step : steps) {
    if (step.layout.empty())
      LockGroup(step.group);
    else
      SetLayout(step.layout);
    unsigned other_key = step.y_now == y_key ? z_key : y_key;
    tap_code(other_key);
    tap_code(step.y_now);
    EXPECT_EQ(Presses(), std::vector<int>{5}) << step.what;
    // Still held against other clients on the new key, and only there.
    EXPECT_EQ(OtherGrabCode(step.y_now, 0), BadAccess) << step.what;
    EXPECT_EQ(OtherGrabCode(other_key, 0), 0) << step.what;
    OtherUngrabCode(other_key, 0);
  }
}

TEST_F(X11HotKeyGrabs, ACapturedKeyIsNamedThroughAnyLayoutGroup) {
  const unsigned a_key = Code(XK_a), y_key = Code(XK_y);  // in the US layout
  struct Case {
    const char* layout;
    unsigned group;
    unsigned keycode;
    KeySymbol produced;
    std::uint32_t vk;
  };
  const Case cases[] = {
      {"-layout us", 0, a_key, XK_a, 'A'},
      {"-layout ru,us", 0, a_key, XK_Cyrillic_ef, 'A'},
      {"-layout us,ru", 0, a_key, XK_a, 'A'},
      {"-layout us,ru", 1, a_key, XK_Cyrillic_ef, 'A'},
      {"-layout us,de", 1, y_key, XK_z, 'Z'},
      {"-layout de", 0, y_key, XK_z, 'Z'},
  };
  for (const Case& c : cases) {
    SetLayout(c.layout);
    LockGroup(c.group);
    Presses();  // the session reads the change
    EXPECT_EQ(CodeOf(session_.VirtualKeyForKeycode(c.keycode, c.produced)), c.vk)
        << c.layout << " group " << c.group;
  }
  LockGroup(0);
}

}  // namespace
}  // namespace pulsator::x11
