#include "platform/linux/portal/input_paths.h"

#include <gtest/gtest.h>

namespace pulsator::portal {
namespace {

struct ChoiceCase {
  const char* name;     // the case's name in the test list
  const char* desktop;
  DesktopInput input;
  bool force_x11;
  InputPath hot_keys;
  InputPath clicks;
  bool native_window;
};

class InputChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(InputChoiceTest, EachPathGoesThroughThePortalOnlyWhereTheDesktopOffersIt) {
  const ChoiceCase& c = GetParam();
  const InputChoice choice = ChooseInput(c.input, c.force_x11);
  EXPECT_EQ(choice.hot_keys, c.hot_keys) << c.desktop;
  EXPECT_EQ(choice.clicks, c.clicks) << c.desktop;
  EXPECT_EQ(choice.native_window, c.native_window) << c.desktop;
}

constexpr auto X = InputPath::X11;
constexpr auto P = InputPath::Portal;
constexpr auto W = InputPath::Wlroots;

INSTANTIATE_TEST_SUITE_P(
    Desktops, InputChoiceTest,
    ::testing::Values(
        ChoiceCase{"X11Session", "X11 session, portals present", {false, true, true}, false, X, X, false},
        ChoiceCase{"BothPortals", "KDE Plasma 5.27 / GNOME 48: both portals", {true, true, true}, false, P, P, true},
        ChoiceCase{"ClicksOnly", "GNOME 43-47: clicks only", {true, true, false}, false, X, P, true},
        ChoiceCase{"HotKeysOnly", "hot keys only", {true, false, true}, false, P, X, true},
        ChoiceCase{"NeitherPortal", "wlroots without either portal", {true, false, false}, false, X, X, true},
        ChoiceCase{"X11Forced", "both portals, X11 forced", {true, true, true}, true, X, X, false},
        ChoiceCase{"Sway", "sway: virtual pointer and IPC, no portal", {true, false, false, true, true}, false, W, W,
                   true},
        ChoiceCase{"PortalsBeforeSway", "both portals and sway's ways", {true, true, true, true, true}, false, P, P,
                   true},
        ChoiceCase{"WlrootsPointerOnly", "another wlroots compositor: the virtual pointer, no sway IPC",
                   {true, false, false, true, false}, false, X, W, true},
        ChoiceCase{"SwayIpcOnly", "sway's IPC without the virtual pointer", {true, false, false, false, true}, false,
                   W, X, true},
        ChoiceCase{"SwayX11Forced", "sway, X11 forced", {true, false, false, true, true}, true, X, X, false},
        ChoiceCase{"SwayWaysOnX11", "an X11 session that answers sway's IPC", {false, false, false, true, true},
                   false, X, X, false}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// What start-up asks a desktop: which probes run, in which order, and what
// comes of their answers.
TEST(DesktopProbeTest, EachDesktopIsAskedOnlyWhatCanChangeTheChoiceAndTheAppIdFirst) {
  struct Offers {
    bool remote_desktop, global_shortcuts, virtual_pointer, sway_ipc;
  };
  struct Case {
    const char* desktop;
    bool wayland_session, force_x11;
    Offers offers;
    const char* asked;  // the probes run, in order
    DesktopInput expected;
  };
  const Case cases[] = {
      {"X11 session", false, false, {true, true, true, true}, "", {false, false, false, false, false}},
      {"Wayland, X11 forced", true, true, {true, true, true, true}, "", {true, false, false, false, false}},
      {"KDE Plasma / GNOME 48: both portals", true, false, {true, true, false, false}, "app rd gs",
       {true, true, true, false, false}},
      {"GNOME 43-47: clicks only", true, false, {true, false, false, false}, "app rd gs sway",
       {true, true, false, false, false}},
      {"sway: neither portal", true, false, {false, false, true, true}, "app rd gs vp sway",
       {true, false, false, true, true}},
      {"a refused click session on KDE", true, false, {false, true, false, false}, "app rd gs vp",
       {true, false, true, false, false}},
  };
  for (const Case& c : cases) {
    std::string asked;
    auto ask = [&asked](const char* name, bool answer) {
      return [&asked, name, answer] {
        asked += asked.empty() ? name : std::string(" ") + name;
        return answer;
      };
    };
    DesktopProbes probes;
    probes.register_app = [&asked] { asked += asked.empty() ? "app" : " app"; };
    probes.remote_desktop = ask("rd", c.offers.remote_desktop);
    probes.global_shortcuts = ask("gs", c.offers.global_shortcuts);
    probes.virtual_pointer = ask("vp", c.offers.virtual_pointer);
    probes.sway_ipc = ask("sway", c.offers.sway_ipc);
    const DesktopInput got = ProbeDesktop(c.wayland_session, c.force_x11, probes);
    EXPECT_EQ(asked, c.asked) << c.desktop;
    EXPECT_EQ(got.wayland_session, c.expected.wayland_session) << c.desktop;
    EXPECT_EQ(got.remote_desktop, c.expected.remote_desktop) << c.desktop;
    EXPECT_EQ(got.global_shortcuts, c.expected.global_shortcuts) << c.desktop;
    EXPECT_EQ(got.virtual_pointer, c.expected.virtual_pointer) << c.desktop;
    EXPECT_EQ(got.sway_ipc, c.expected.sway_ipc) << c.desktop;
  }
}

TEST(AppIdTest, OnlyGnomeIsToldTheProgramsAppId) {
  const std::pair<const char*, bool> cases[] = {
      {"GNOME", true},       {"ubuntu:GNOME", true}, {"GNOME:GNOME-Classic", true}, {"KDE", false},
      {"sway", false},       {"", false},            {"GNOME-Flashback", false},    {"XFCE:GNOMEish", false},
  };
  for (const auto& [desktop, wanted] : cases) EXPECT_EQ(WantsAppId(desktop), wanted) << desktop;
}

TEST(ToolkitPlatformTest, TheWindowIsNativeOnAWaylandSessionUnlessX11IsForcedOrTheUserChose) {
  struct Case {
    bool wayland_session, force_x11;
    const char* user_choice;
    const char* display;
    const char* platform;
  };
  for (const Case& c : {Case{true, false, nullptr, ":1", "wayland;xcb"},
                        Case{true, false, nullptr, nullptr, "wayland;xcb"},
                        Case{true, true, nullptr, ":1", "xcb"},
                        Case{false, false, nullptr, ":0", "xcb"},
                        Case{false, false, "", ":0", "xcb"},
                        Case{true, false, "xcb", ":1", ""},
                        Case{false, false, "offscreen", ":0", ""},
                        Case{false, false, nullptr, "", ""}})
    EXPECT_EQ(ToolkitPlatform(c.wayland_session, c.force_x11, c.user_choice, c.display), c.platform)
        << c.wayland_session << c.force_x11 << (c.user_choice ? c.user_choice : "-") << (c.display ? c.display : "-");
}

TEST(WaylandSessionTest, AWaylandDisplayOrAWaylandSessionTypeMakesOne) {
  EXPECT_TRUE(WaylandSession("wayland-0", nullptr));
  EXPECT_TRUE(WaylandSession(nullptr, "wayland"));
  EXPECT_FALSE(WaylandSession("", "x11"));
  EXPECT_FALSE(WaylandSession(nullptr, nullptr));
}

TEST(X11ForcedTest, TheOptionOrTheVariableForcesX11) {
  EXPECT_TRUE(X11Forced({"pulsator", "--x11"}, nullptr));
  EXPECT_TRUE(X11Forced({"pulsator"}, "1"));
  EXPECT_FALSE(X11Forced({"pulsator"}, "0"));
  EXPECT_FALSE(X11Forced({"pulsator"}, ""));
  EXPECT_FALSE(X11Forced({"pulsator", "--x11-not"}, nullptr));
}

TEST(InputNoticeTest, SaysWhereHotKeysAndClicksDoNotReach) {
  const DesktopInput gnome43{true, true, false};
  const std::string notice = InputNotice(gnome43, ChooseInput(gnome43, false));
  EXPECT_NE(notice.find("Hot keys reach this tool only while an X11"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("Clicks"), std::string::npos) << notice;

  const DesktopInput bare{true, false, false};
  const std::string both = InputNotice(bare, ChooseInput(bare, false));
  EXPECT_NE(both.find("Hot keys"), std::string::npos) << both;
  EXPECT_NE(both.find("Clicks reach X11 (XWayland) windows only"), std::string::npos) << both;
}

TEST(InputNoticeTest, SaysNothingWhereEverythingReachesEveryWindow) {
  EXPECT_EQ(InputNotice({false, false, false}, ChooseInput({false, false, false}, false)), "");
  const DesktopInput plasma{true, true, true};
  EXPECT_EQ(InputNotice(plasma, ChooseInput(plasma, false)), "");
  const DesktopInput sway{true, false, false, true, true};
  EXPECT_EQ(InputNotice(sway, ChooseInput(sway, false)), "");
}

}  // namespace
}  // namespace pulsator::portal
