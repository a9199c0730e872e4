// The native window of a form: every model change shows at once, every user
// action reaches the model. User actions are the messages the system sends
// when the user clicks, types or scrolls.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/win32/window/form_window.h"

#include <oleacc.h>

#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"
#include "win32_test_support.h"

namespace pulsator::win32 {
namespace {

using testing::IconOf;
using testing::OpenMessageBox;
using testing::TextOf;

class WindowTest : public ::testing::Test {
 protected:
  WindowTest()
      : form(std::make_unique<Form>("main")),
        frame(form->Add<Frame>("left.section", nullptr)),
        button(form->Add<CommandButton>("exit_button", nullptr)),
        check(form->Add<CheckBox>("left.enable_box", nullptr)),
        box(form->Add<TextBox>("left.interval_text", &frame)),
        combo(form->Add<ComboBox>("left.key_list", &frame)),
        bar(form->Add<HScrollBar>("left.interval_slider", &frame)),
        label(form->Add<Label>("left.hotkey_label", &frame)),
        picture(form->Add<PictureBox>("left.indicator", nullptr)) {
    form->Move(0, 0, 6000, 4000);
    frame.Move(1500, 0, 4500, 3000);
    frame.SetCaption("Left Mouse Button");
    button.Move(0, 3500, 1200, 375);
    button.SetCaption("&Exit");
    check.Move(0, 0, 1400, 300);
    check.SetCaption("Left");
    box.Move(150, 300, 600, 300);
    box.SetMaxLength(4);
    combo.Move(150, 900, 2000, 360);
    bar.Move(150, 1500, 3000, 255);
    bar.SetMin(10);
    bar.SetMax(10000);
    bar.SetChanges(1, 100);
    label.Move(150, 2100, 1500, 300);
    label.SetCaption(" Pause (Key)");
    picture.Move(0, 1000, 1500, 1500);
    int tab = 0;
    for (Control* c : std::initializer_list<Control*>{&button, &check, &box, &combo, &bar})
      c->SetTabIndex(tab++);
    platform.OpenWindow(*form);
    view = platform.WindowOf(*form);
  }
  ~WindowTest() override { platform.CloseWindow(*form); }

  HWND Of(const Control& c) { return view->HandleOf(c); }
  HWND Top() { return view->Handle(); }
  // A message that reaches the control the way the user's action would.
  void Command(const Control& c, WORD code) {
    SendMessageW(GetParent(Of(c)), WM_COMMAND, MAKEWPARAM(0, code),
                 reinterpret_cast<LPARAM>(Of(c)));
  }

  Win32Platform platform;
  std::unique_ptr<Form> form;
  Frame& frame;
  CommandButton& button;
  CheckBox& check;
  TextBox& box;
  ComboBox& combo;
  HScrollBar& bar;
  Label& label;
  PictureBox& picture;
  Win32FormWindow* view = nullptr;
};

TEST_F(WindowTest, ControlsLieInTheirContainersAtTheirTwipPositions) {
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(GetParent(Of(box)), Of(frame));
  EXPECT_EQ(GetParent(Of(frame)), Top());
  EXPECT_EQ(Of(label), nullptr) << "labels are drawn by their container";
  RECT r;
  GetWindowRect(Of(box), &r);
  POINT origin{0, 0};
  ClientToScreen(Of(frame), &origin);
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(r.left - origin.x, MulDiv(150, dpi, 1440));
  EXPECT_EQ(r.top - origin.y, MulDiv(300, dpi, 1440));
  EXPECT_EQ(r.right - r.left, MulDiv(750, dpi, 1440) - MulDiv(150, dpi, 1440));
}

TEST_F(WindowTest, ModelChangesShowAtOnce) {
  form->SetCaption("Pulsator 1.04 (Stopped)");
  EXPECT_EQ(TextOf(Top()), L"Pulsator 1.04 (Stopped)");
  button.SetCaption("Save");
  EXPECT_EQ(TextOf(Of(button)), L"Save");
  check.SetValue(1);
  EXPECT_EQ(SendMessageW(Of(check), BM_GETCHECK, 0, 0), BST_CHECKED);
  bar.SetValue(200);
  EXPECT_EQ(GetScrollPos(Of(bar), SB_CTL), 200);
  int low = 0, high = 0;
  GetScrollRange(Of(bar), SB_CTL, &low, &high);
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 10000);
  box.SetText("12345");
  EXPECT_EQ(TextOf(Of(box)), L"12345") << "text set by the program is not limited";
  frame.SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(Of(frame)));
  EXPECT_FALSE(IsWindowVisible(Of(box)));
  frame.SetVisible(true);
  button.SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(Of(button)));
}

TEST_F(WindowTest, AKeyListShowsItsRowsAndSelection) {
  for (const char* row : {"F7", "F8", "F9"}) combo.AddItem(row);
  combo.SetListIndex(1);
  EXPECT_EQ(SendMessageW(Of(combo), CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(Of(combo), CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(TextOf(Of(combo)), L"F8");
  combo.Clear();
  EXPECT_EQ(SendMessageW(Of(combo), CB_GETCOUNT, 0, 0), 0);
}

TEST_F(WindowTest, ClicksOnButtonsAndCheckBoxesReachTheModel) {
  int button_clicks = 0, check_clicks = 0;
  button.Click = [&] { ++button_clicks; };
  check.Click = [&] { ++check_clicks; };
  Command(button, BN_CLICKED);
  EXPECT_EQ(button_clicks, 1);
  Command(check, BN_CLICKED);
  EXPECT_EQ(check.Value(), 1);
  EXPECT_EQ(SendMessageW(Of(check), BM_GETCHECK, 0, 0), BST_CHECKED);
  Command(check, BN_CLICKED);
  EXPECT_EQ(check.Value(), 0);
  EXPECT_EQ(check_clicks, 2);
}

TEST_F(WindowTest, PickingARowOrTypingInTheKeyListReachesTheModel) {
  for (const char* row : {"F7", "F8", "F9"}) combo.AddItem(row);
  int clicks = 0, changes = 0;
  combo.Click = [&] { ++clicks; };
  combo.Change = [&] { ++changes; };
  SendMessageW(Of(combo), CB_SETCURSEL, 2, 0);
  Command(combo, CBN_SELCHANGE);
  EXPECT_EQ(combo.ListIndex(), 2);
  EXPECT_EQ(combo.Text(), "F9");
  EXPECT_EQ(clicks, 1);
  SetWindowTextW(Of(combo), L"F1");
  Command(combo, CBN_EDITCHANGE);
  EXPECT_EQ(combo.Text(), "F1");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(combo.ListIndex(), 2) << "a stray keystroke keeps the chosen row";
}

TEST_F(WindowTest, TypingIsLimitedButKeysReachTheHandlersFirst) {
  std::vector<int> pressed;
  box.KeyPress = [&](int& c) {
    pressed.push_back(c);
    if (c == 'x') c = 0;  // refused
  };
  box.SetText("");
  SetFocus(Of(box));
  for (wchar_t ch : std::wstring(L"12x345")) SendMessageW(Of(box), WM_CHAR, ch, 0);
  EXPECT_EQ(box.Text(), "1234") << "a refused key is not typed; no more than four characters";
  EXPECT_EQ(TextOf(Of(box)), L"1234");
  EXPECT_EQ(pressed, (std::vector<int>{'1', '2', 'x', '3', '4', '5'}));

  int down_code = -1, down_shift = -1;
  box.KeyDown = [&](VirtualKey& key, int shift) {
    down_code = CodeOf(key);
    down_shift = shift;
  };
  SendMessageW(Of(box), WM_KEYDOWN, VK_F8, 0);
  EXPECT_EQ(down_code, VK_F8);
  EXPECT_EQ(down_shift, 0);
}

TEST_F(WindowTest, TheSliderMovesByItsChangesAndEndsWhereTheThumbIsLetGo) {
  bar.SetValue(500);
  int changes = 0;
  bar.Change = [&] { ++changes; };
  auto scroll = [&](WORD code) {
    SendMessageW(Of(frame), WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(Of(bar)));
  };
  scroll(SB_LINERIGHT);
  EXPECT_EQ(bar.Value(), 501);
  scroll(SB_PAGELEFT);
  EXPECT_EQ(bar.Value(), 401);
  scroll(SB_LEFT);
  EXPECT_EQ(bar.Value(), 10);
  scroll(SB_LINELEFT);
  EXPECT_EQ(bar.Value(), 10) << "held at the end of the range";
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(GetScrollPos(Of(bar), SB_CTL), 10);
}

TEST_F(WindowTest, FocusMovesBothWaysAndTabFollowsTheTabOrder) {
  ShowWindow(Top(), SW_SHOW);
  SetForegroundWindow(Top());
  int got = 0, lost = 0;
  box.GotFocus = [&] { ++got; };
  box.LostFocus = [&] { ++lost; };
  SetFocus(Of(box));
  EXPECT_EQ(form->ActiveControl(), &box);
  EXPECT_EQ(got, 1);
  form->SetFocus(&check);
  EXPECT_EQ(GetFocus(), Of(check));
  EXPECT_EQ(lost, 1);

  MSG tab{Of(check), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_TRUE(view->PreTranslate(tab));
  EXPECT_EQ(form->ActiveControl(), &box);
  // A control that is hidden while it has the focus hands it on.
  box.SetVisible(false);
  EXPECT_NE(GetFocus(), Of(box));
  EXPECT_NE(form->ActiveControl(), &box);
}

TEST_F(WindowTest, AltAndTheMarkedLetterPressTheButton) {
  int clicks = 0;
  button.Click = [&] { ++clicks; };
  MSG alt_e{Of(check), WM_SYSCHAR, 'e', 0, 0, {0, 0}};
  EXPECT_TRUE(view->PreTranslate(alt_e));
  EXPECT_EQ(clicks, 1);
  MSG alt_q{Of(check), WM_SYSCHAR, 'q', 0, 0, {0, 0}};
  EXPECT_FALSE(view->PreTranslate(alt_q));
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, LabelsAndPicturesTakeMouseClicks) {
  int label_clicks = 0;
  label.Click = [&] { ++label_clicks; };
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  LPARAM on_label = MAKELPARAM(MulDiv(300, dpi, 1440), MulDiv(2200, dpi, 1440));
  SendMessageW(Of(frame), WM_LBUTTONDOWN, MK_LBUTTON, on_label);
  SendMessageW(Of(frame), WM_LBUTTONUP, 0, on_label);
  EXPECT_EQ(label_clicks, 1);
  LPARAM elsewhere = MAKELPARAM(MulDiv(4000, dpi, 1440), MulDiv(2200, dpi, 1440));
  SendMessageW(Of(frame), WM_LBUTTONDOWN, MK_LBUTTON, on_label);
  SendMessageW(Of(frame), WM_LBUTTONUP, 0, elsewhere);
  EXPECT_EQ(label_clicks, 1) << "let go outside the label: no click";

  std::optional<MouseButton> button_seen;
  float x_seen = -1;
  picture.MouseDown = [&](MouseButton b, int, float x, float) {
    button_seen = b;
    x_seen = x;
  };
  SendMessageW(Of(picture), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 5));
  EXPECT_EQ(button_seen, MouseButton::Right);
  EXPECT_FLOAT_EQ(x_seen, static_cast<float>(MulDiv(10, 1440, dpi)));
}

TEST_F(WindowTest, ClosingTheWindowUnloadsTheFormAndMinimizingFollowsTheState) {
  int unloads = 0;
  form->Unload = [&] { ++unloads; };
  SendMessageW(Top(), WM_CLOSE, 0, 0);
  EXPECT_EQ(unloads, 1);
  EXPECT_TRUE(IsWindow(Top())) << "the form decides what closing does";

  form->SetVisible(true);
  form->SetState(WindowState::Minimized);
  EXPECT_TRUE(IsIconic(Top()));
  ShowWindow(Top(), SW_RESTORE);
  EXPECT_EQ(form->State(), WindowState::Normal);
}

struct MessageCase {
  MessageIcon icon;
  LPCWSTR system_icon;  // null: no icon
};

TEST_F(WindowTest, TheFirstOpenedWindowOwnsMessageBoxesWhichShowTheirIcon) {
  // A window opened later does not take the boxes over.
  Form later("later");
  later.SetVisible(false);
  platform.OpenWindow(later);
  struct Seen {
    HWND owner = nullptr;
    std::wstring title;
    HICON icon = nullptr;
  } seen;
  // A tick inside the box's own loop looks at the box and closes it.
  Timer look("look");
  look.SetService(&platform);
  look.OnTimer = [&] {
    HWND box = OpenMessageBox();
    if (!box) return;
    seen = {GetWindow(box, GW_OWNER), TextOf(box), IconOf(box)};
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  };
  look.SetInterval(10);
  for (const MessageCase& c : {MessageCase{MessageIcon::None, nullptr},
                               MessageCase{MessageIcon::Error, IDI_ERROR},
                               MessageCase{MessageIcon::Information, IDI_INFORMATION}}) {
    seen = {};
    // "Ünïcødé"
    platform.ShowMessage("Text", "\xC3\x9C" "n" "\xC3\xAF" "c" "\xC3\xB8" "d" "\xC3\xA9", c.icon);
    EXPECT_EQ(seen.owner, Top());
    EXPECT_EQ(seen.title, L"\u00DCn\u00EFc\u00F8d\u00E9");
    EXPECT_EQ(seen.icon, c.system_icon ? LoadIconW(nullptr, c.system_icon) : nullptr)
        << "icon case " << static_cast<int>(c.icon);
  }
  look.SetEnabled(false);
  platform.CloseWindow(later);
}

TEST_F(WindowTest, AClosedWindowIsGoneAndItsFormNoLongerDrawn) {
  Form other("other");
  other.Move(0, 0, 3000, 2000);
  Label& text = other.Add<Label>("text", nullptr);
  platform.OpenWindow(other);
  Win32FormWindow* window = platform.WindowOf(other);
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->Handle();
  EXPECT_TRUE(IsWindowVisible(hwnd));
  platform.CloseWindow(other);
  EXPECT_EQ(platform.WindowOf(other), nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
  // The model lives on without a view.
  other.SetCaption("closed");
  text.SetCaption("closed");
  EXPECT_EQ(platform.WindowOf(*form), view) << "the other window stays";
}

TEST_F(WindowTest, ALabelThatActsAsAButtonIsReachedByTabAndClickedBySpace) {
  ShowWindow(Top(), SW_SHOW);
  SetForegroundWindow(Top());
  label.SetRole(AccessibleRole::Button);
  label.SetTabIndex(5);
  int clicks = 0;
  label.Click = [&] { ++clicks; };
  SetFocus(Of(bar));
  MSG tab{Of(bar), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_TRUE(view->PreTranslate(tab));
  EXPECT_EQ(form->ActiveControl(), &label);
  // Painted by its container, the label has the focus through it.
  EXPECT_EQ(GetFocus(), Of(frame));
  // A screen reader asks the focused window which of its parts has the focus.
  IAccessible* container = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(Of(frame), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&container)),
            S_OK);
  VARIANT focus;
  VariantInit(&focus);
  EXPECT_EQ(container->get_accFocus(&focus), S_OK);
  ASSERT_EQ(focus.vt, VT_I4);
  EXPECT_NE(focus.lVal, CHILDID_SELF);
  BSTR name = nullptr;
  EXPECT_EQ(container->get_accName(focus, &name), S_OK);
  EXPECT_EQ(std::wstring(name ? name : L""), L"Pause (Key)");
  SysFreeString(name);
  container->Release();
  SendMessageW(Of(frame), WM_KEYDOWN, VK_SPACE, 0);
  SendMessageW(Of(frame), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(clicks, 2);
  SendMessageW(Of(frame), WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(clicks, 2);
  MSG on{Of(frame), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_TRUE(view->PreTranslate(on));
  EXPECT_EQ(form->ActiveControl(), &button) << "round to the first";
  EXPECT_EQ(GetFocus(), Of(button));
  SendMessageW(Of(frame), WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(clicks, 2) << "a label without the focus takes no keys";
}

// What a screen reader reads of one accessible object.
struct Read {
  LONG role = 0;
  std::wstring name;
  std::wstring description;
  LONG state = 0;
};

Read ReadOf(IAccessible& object) {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  Read read;
  VARIANT role;
  VariantInit(&role);
  if (object.get_accRole(self, &role) == S_OK && role.vt == VT_I4) read.role = role.lVal;
  BSTR text = nullptr;
  if (object.get_accName(self, &text) == S_OK && text) read.name = text;
  SysFreeString(text);
  text = nullptr;
  if (object.get_accDescription(self, &text) == S_OK && text) read.description = text;
  SysFreeString(text);
  VARIANT state;
  VariantInit(&state);
  if (object.get_accState(self, &state) == S_OK && state.vt == VT_I4) read.state = state.lVal;
  return read;
}

// The accessible object of a control's window, as a screen reader gets it.
IAccessible* ObjectOf(HWND hwnd) {
  IAccessible* object = nullptr;
  if (AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                 reinterpret_cast<void**>(&object)) != S_OK)
    return nullptr;
  return object;
}

std::wstring ValueOf(IAccessible& object) {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  std::wstring value;
  if (object.get_accValue(self, &text) == S_OK && text) value = text;
  SysFreeString(text);
  return value;
}

// The window an accessible object says it belongs to (what
// WindowFromAccessibleObject asks first), or null.
HWND WindowOf(IAccessible& object) {
  IOleWindow* window = nullptr;
  if (object.QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)) != S_OK || !window)
    return nullptr;
  HWND hwnd = nullptr;
  if (window->GetWindow(&hwnd) != S_OK) hwnd = nullptr;
  window->Release();
  return hwnd;
}

// Every object under `object`, depth first, by name.
void Collect(IAccessible& object, std::map<std::wstring, Read>& out) {
  long count = 0;
  ASSERT_EQ(object.get_accChildCount(&count), S_OK);
  for (long i = 1; i <= count; ++i) {
    VARIANT which;
    VariantInit(&which);
    which.vt = VT_I4;
    which.lVal = i;
    IDispatch* dispatch = nullptr;
    HRESULT got = object.get_accChild(which, &dispatch);
    // A native control's parts are the system's to give (Wine gives none of
    // them as objects); every object from the model gives its children.
    if (got != S_OK && WindowOf(object)) continue;
    ASSERT_EQ(got, S_OK);
    IAccessible* child = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&child)), S_OK);
    dispatch->Release();
    Read read = ReadOf(*child);
    out[read.name] = read;
    Collect(*child, out);
    child->Release();
  }
}

TEST_F(WindowTest, AssistiveTechnologiesReadEachControlsRoleAndNameFromTheModel) {
  form->SetCaption("Pulsator 1.04");
  label.SetRole(AccessibleRole::Button);
  label.SetAccessible({"Change the left hot key", true, nullptr, "Opens the key list"});
  bar.SetAccessible({"", false, &check, ""});
  IAccessible* window = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(Top(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&window)),
            S_OK);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ReadOf(*window).name, L"Pulsator 1.04");
  std::map<std::wstring, Read> read;
  Collect(*window, read);
  struct Case {
    const wchar_t* name;
    LONG role;
  } cases[] = {
      {L"Exit", ROLE_SYSTEM_PUSHBUTTON},
      {L"Left", ROLE_SYSTEM_CHECKBUTTON},  // the check box (the slider named by it is read below)
      {L"Change the left hot key: Pause (Key)", ROLE_SYSTEM_PUSHBUTTON},
      {L"Left Mouse Button", ROLE_SYSTEM_GROUPING},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(read.count(c.name)) << Narrow(c.name);
    EXPECT_EQ(read[c.name].role, c.role) << Narrow(c.name);
  }
  EXPECT_EQ(read[L"Change the left hot key: Pause (Key)"].description, L"Opens the key list");
  EXPECT_TRUE(read[L"Change the left hot key: Pause (Key)"].state & STATE_SYSTEM_FOCUSABLE);
  window->Release();

  // A native control answers for itself, named by the caption the model gives it.
  IAccessible* slider = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(Of(bar), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&slider)),
            S_OK);
  Read of_slider = ReadOf(*slider);
  EXPECT_EQ(of_slider.role, ROLE_SYSTEM_SCROLLBAR);
  EXPECT_EQ(of_slider.name, L"Left");
  slider->Release();
}

TEST_F(WindowTest, AScreenReadersDefaultActionClicksALabelThatActsAsAButton) {
  label.SetRole(AccessibleRole::Button);
  int clicks = 0;
  label.Click = [&] { ++clicks; };
  IAccessible* frame_object = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(Of(frame), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&frame_object)),
            S_OK);
  long count = 0;
  ASSERT_EQ(frame_object->get_accChildCount(&count), S_OK);
  bool found = false;
  for (long i = 1; i <= count; ++i) {
    VARIANT which;
    VariantInit(&which);
    which.vt = VT_I4;
    which.lVal = i;
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(frame_object->get_accChild(which, &dispatch), S_OK);
    IAccessible* child = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&child)), S_OK);
    dispatch->Release();
    if (ReadOf(*child).role == ROLE_SYSTEM_PUSHBUTTON) {
      found = true;
      VARIANT self;
      VariantInit(&self);
      self.vt = VT_I4;
      self.lVal = CHILDID_SELF;
      BSTR action = nullptr;
      EXPECT_EQ(child->get_accDefaultAction(self, &action), S_OK);
      EXPECT_EQ(std::wstring(action ? action : L""), L"Press");
      SysFreeString(action);
      EXPECT_EQ(child->accDoDefaultAction(self), S_OK);
    }
    child->Release();
  }
  frame_object->Release();
  EXPECT_TRUE(found);
  EXPECT_EQ(clicks, 1);
}


TEST_F(WindowTest, NativeControlsKeepTheSystemsObjectsWithTheModelsNames) {
  for (const char* key : {"F6", "F7", "F8", "Pause"}) combo.AddItem(key);
  combo.SetListIndex(2);
  combo.SetAccessible({"Left hot key", false, nullptr, ""});
  box.SetText("250");
  box.SetAccessible({"", false, &label, ""});

  // The combo box: the system's object, with the model's name and (where
  // the system's says only "a window") role and chosen row.
  IAccessible* keys = ObjectOf(Of(combo));
  ASSERT_NE(keys, nullptr);
  Read of_keys = ReadOf(*keys);
  EXPECT_EQ(of_keys.role, ROLE_SYSTEM_COMBOBOX);
  EXPECT_EQ(of_keys.name, L"Left hot key");
  EXPECT_EQ(ValueOf(*keys), L"F8");
  // Its parts (text field, button, list) are the system's children of it;
  // the model's object had none. (Wine 8 exposes only the text field, and
  // no rows of any list, so the rows themselves are not read here.)
  long parts = 0;
  EXPECT_EQ(keys->get_accChildCount(&parts), S_OK);
  EXPECT_GE(parts, 1) << "the combo box's parts are reached from it";
  EXPECT_EQ(WindowOf(*keys), Of(combo));
  keys->Release();

  // The edit box: its value as typed, the window it belongs to, named by the
  // painted label before it, which the system cannot find.
  SetWindowTextW(Of(box), L"1234");
  IAccessible* delay = ObjectOf(Of(box));
  ASSERT_NE(delay, nullptr);
  Read of_delay = ReadOf(*delay);
  EXPECT_EQ(of_delay.role, ROLE_SYSTEM_TEXT);
  EXPECT_EQ(of_delay.name, L"Pause (Key)");
  EXPECT_EQ(ValueOf(*delay), L"1234");
  EXPECT_EQ(WindowOf(*delay), Of(box)) << "the system's object knows its window";
  delay->Release();

  // Reached from the frame, a native child is the same system object.
  IAccessible* section = ObjectOf(Of(frame));
  ASSERT_NE(section, nullptr);
  std::map<HWND, Read> by_window;
  long count = 0;
  ASSERT_EQ(section->get_accChildCount(&count), S_OK);
  for (long i = 1; i <= count; ++i) {
    VARIANT which;
    VariantInit(&which);
    which.vt = VT_I4;
    which.lVal = i;
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(section->get_accChild(which, &dispatch), S_OK);
    IAccessible* child = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&child)), S_OK);
    dispatch->Release();
    by_window[WindowOf(*child)] = ReadOf(*child);
    child->Release();
  }
  section->Release();
  ASSERT_TRUE(by_window.count(Of(combo)));
  EXPECT_EQ(by_window[Of(combo)].role, ROLE_SYSTEM_COMBOBOX);
  EXPECT_EQ(by_window[Of(combo)].name, L"Left hot key");
  ASSERT_TRUE(by_window.count(Of(box)));
  EXPECT_EQ(by_window[Of(box)].name, L"Pause (Key)");
}

// The name-change events a screen reader hears, as (window, object, child).
std::vector<std::tuple<HWND, LONG, LONG>>* heard_name_changes = nullptr;

void CALLBACK HearNameChange(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (heard_name_changes) heard_name_changes->emplace_back(hwnd, object, child);
}

TEST_F(WindowTest, APaintedLabelsNewCaptionIsAnnouncedAsANameChange) {
  std::vector<std::tuple<HWND, LONG, LONG>> heard;
  heard_name_changes = &heard;
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                       &HearNameChange, GetCurrentProcessId(), 0,
                                       WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  label.SetCaption("RUNNING..");
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  UnhookWinEvent(hook);
  heard_name_changes = nullptr;
  std::vector<std::tuple<HWND, LONG, LONG>> from_frame;
  for (const auto& event : heard)
    if (std::get<0>(event) == Of(frame)) from_frame.push_back(event);
  ASSERT_EQ(from_frame.size(), 1u);
  EXPECT_EQ(std::get<1>(from_frame[0]), static_cast<LONG>(OBJID_CLIENT));
  // The child the event names reads the new caption.
  IAccessible* section = ObjectOf(Of(frame));
  ASSERT_NE(section, nullptr);
  VARIANT which;
  VariantInit(&which);
  which.vt = VT_I4;
  which.lVal = std::get<2>(from_frame[0]);
  BSTR name = nullptr;
  EXPECT_EQ(section->get_accName(which, &name), S_OK);
  EXPECT_EQ(std::wstring(name ? name : L""), L"RUNNING..");
  SysFreeString(name);
  section->Release();
}

}  // namespace
}  // namespace pulsator::win32
