#!/usr/bin/python3
"""The main window as assistive technologies read it: through AT-SPI, the
desktop's accessibility bus, as a screen reader does. A private session bus
carries the accessibility bus of a private Xvfb.

Runs under the system's Python: the AT-SPI bindings (python3-gi,
gir1.2-atspi-2.0) are Debian packages.

    accessibility_cases.py --program PULSATOR --probe X11_PROBE CASE
"""
import argparse
import os
import re
import subprocess
import sys
import time
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "x11"))
from harness import Session, check, run_case, wait_for  # noqa: E402

F8 = 89  # row of the key table
ADDRESS = "www.pulsator.example"
ENABLE_RIGHT = (170, 194)  # the right enable box, in the window's client area (pixels)


def settings(**values):
    base = {"DisabledLeft": 0, "DisabledRight": 1, "Beep": 0, "ButtonNr": F8, "IntervalLeft": 200}
    base.update(values)
    return base


class Desktop:
    """A private session bus with the accessibility bus switched on, as a
    desktop does when a screen reader runs; the program and the reader here
    both use it."""

    def __init__(self, session):
        self.s = session
        bus = session.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], capture=True)
        address = wait_for(lambda: bus.stdout.readline().decode().strip(), 10, "the session bus")
        session.env["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ["DISPLAY"] = session.env["DISPLAY"]
        self.send("org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                  "string:IsEnabled", "variant:boolean:true")
        warnings.simplefilter("ignore", DeprecationWarning)  # the names Debian 12's bindings have
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.Atspi = Atspi

    def send(self, method, *args):
        out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                              "/org/a11y/bus", method, *args],
                             env=self.s.env, capture_output=True, timeout=20)
        check(out.returncode == 0, f"the accessibility bus: {out.stderr.decode()!r}")

    def window(self):
        """The program's main window on the bus."""
        def find():
            desktop = self.Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app and app.get_name() == "pulsator":
                    for j in range(app.get_child_count()):
                        w = app.get_child_at_index(j)
                        if w and w.get_name().startswith("Pulsator 1.04"):
                            return w
            return None
        return wait_for(find, 20, "the program on the accessibility bus")

    def has(self, node, state):
        return node.get_state_set().contains(getattr(self.Atspi.StateType, state))

    def shown(self, window):
        """(role, name, description, focusable) of every object on screen."""
        out = []

        def walk(node):
            for i in range(node.get_child_count()):
                child = node.get_child_at_index(i)
                if child is None or not self.has(child, "SHOWING"):
                    continue
                out.append((child.get_role_name(), child.get_name(), child.get_description(),
                            self.has(child, "FOCUSABLE"), child))
                walk(child)
        walk(window)
        return out

    def focused(self, window):
        for role, name, _, _, node in self.shown(window):
            if self.has(node, "FOCUSED"):
                return role, name
        return None


def find(objects, role, name):
    return [o for o in objects if o[0] == role and o[1] == name]


# --- cases --------------------------------------------------------------------------------

def case_every_control_named(s):
    """Every control on screen has its role and a name: the hot-key caption is
    a button that says what it does, the web address a link, the slider and
    the interval box are named by their caption, and the labels by their text."""
    s.write_settings(settings())
    desktop = Desktop(s)
    s.start_program()
    s.main_window()
    window = desktop.window()
    check(window.get_role_name() == "frame", f"the window's role: {window.get_role_name()!r}")
    shown = wait_for(lambda: (lambda o: o if find(o, "link", ADDRESS) else None)(desktop.shown(window)),
                     10, "the window's controls")
    for role, name, focusable in (
            ("push button", "Change the left hot key: F8", True),
            ("push button", "Change the left hot key", True),
            ("link", ADDRESS, True),
            ("label", "Hotkey", False),
            ("label", "Delay (ms)", False),
            ("text", "Delay (ms)", True),
            ("scroll bar", "Delay (ms)", True),
            ("label", "Right mouse button: Disabled", False),
            ("check box", "Left Mouse-Button auto-fire", True),
            ("panel", "Left Mouse Button", False),
            ("image", "Left mouse button", False),
            ("push button", "Exit", True)):
        found = find(shown, role, name)
        check(len(found) == 1, f"{role} {name!r}: {len(found)} on screen; on screen: "
              f"{[(o[0], o[1]) for o in shown]}")
        check(found[0][3] == focusable, f"{role} {name!r}: focusable {found[0][3]}")
    check(not find(shown, "label", "Left mouse button: Disabled"),
          "the left channel is on, yet its covered \"Disabled\" label is on screen")
    link = find(shown, "link", ADDRESS)[0]
    check(link[2] == "Starts the online update", f"the link's description: {link[2]!r}")
    rate = [o for o in shown if o[0] == "label" and o[1].startswith("Click every: 0.2")]
    check(len(rate) == 1, f"the rate caption: {[(o[0], o[1]) for o in shown if o[0] == 'label']}")
    # The drop-down's list and field are parts of a combo box, named by it;
    # nothing else is a nameless filler.
    nameless = [(o[0], o[1]) for o in shown if o[0] == "filler" or
                (not o[1] and o[0] not in ("list", "text"))]
    check(not nameless, f"nameless or filler objects on screen: {nameless}")

    # A caption the program changes renames what it names; a label the
    # program shows is read with its text.
    s.key("F8")
    wait_for(lambda: find(desktop.shown(window), "label", "RUNNING.."), 10, "RUNNING.. on the bus")
    s.key("F8")


# The Tab key's walk from the Exit button once round the window: the window's designed tab
# order, with the hot-key caption and the web address in their designed places.
TAB_WALK = [
    ("check box", "Left Mouse-Button auto-fire"),
    ("text", "Delay (ms)"),
    ("push button", "Change the left hot key"),
    ("scroll bar", "Delay (ms)"),
    ("check box", "Button down between the clicks"),
    ("check box", "Right Mouse-Button auto-fire"),
    ("check box", "Play sound"),
    ("check box", "Start minimized"),
    ("push button", "Change the left hot key: F8"),
    ("link", ADDRESS),
    ("push button", "Exit"),
]


def case_keyboard_reaches_every_control(s):
    """Tab walks the window in the designed order and reaches the hot-key
    caption and the web address; Space on the hot-key caption opens the key
    list, as a click does, and so does a screen reader's press."""
    s.write_settings(settings())
    desktop = Desktop(s)
    s.start_program()
    main = s.main_window()
    window = desktop.window()
    s.focus(main)
    wait_for(lambda: desktop.focused(window) == ("push button", "Exit"), 10, "the focus on Exit")
    walked, before = [], ("push button", "Exit")
    for _ in TAB_WALK:
        s.key("Tab")
        before = wait_for(lambda: (lambda f: f if f and f != before else None)(desktop.focused(window)),
                          5, f"the focus to move on from {before}")
        walked.append(before)
    check(walked == TAB_WALK, f"Tab walked {walked}")

    s.key("shift+Tab", "shift+Tab")  # back over the web address
    wait_for(lambda: desktop.focused(window) == ("push button", "Change the left hot key: F8"), 5,
             "Shift+Tab back to the hot-key caption")
    s.key("space")
    combo = wait_for(lambda: [o for o in desktop.shown(window) if o[0] == "combo box"], 5,
                     "the key list after Space on the hot-key caption")
    check(not find(desktop.shown(window), "push button", "Change the left hot key: F8"),
          "the hot-key caption still shown in key-edit mode")
    check(len(combo) == 1, f"key lists shown: {combo}")


def case_screen_reader_press_opens_key_list(s):
    """A screen reader's press action on the hot-key caption clicks it."""
    s.write_settings(settings())
    desktop = Desktop(s)
    s.start_program()
    s.main_window()
    window = desktop.window()
    button = wait_for(lambda: find(desktop.shown(window), "push button", "Change the left hot key: F8"),
                      10, "the hot-key caption")[0][4]
    action = button.get_action_iface()
    check(action is not None, "the hot-key caption has no actions")
    names = [action.get_action_name(i).lower() for i in range(action.get_n_actions())]
    check("press" in names, f"the hot-key caption's actions: {names}")
    action.do_action(names.index("press"))
    wait_for(lambda: [o for o in desktop.shown(window) if o[0] == "combo box"], 5,
             "the key list after the press")


def case_covered_disabled_labels_not_read(s):
    """With both channels on, their "Disabled" labels lie covered beneath the
    sections and are not on screen for a reader; switching a channel off
    uncovers its label, and switching it on again covers it."""
    s.write_settings(settings(DisabledRight=0))
    desktop = Desktop(s)
    s.start_program()
    main = s.main_window()
    window = desktop.window()
    shown = wait_for(lambda: (lambda o: o if find(o, "link", ADDRESS) else None)(desktop.shown(window)),
                     10, "the window's controls")
    disabled = [(o[0], o[1]) for o in shown if o[1].endswith("Disabled")]
    check(not disabled, f"both channels on, yet on screen: {disabled}")

    x0, y0 = s.geometry(main)
    right = ("label", "Right mouse button: Disabled")
    s.click_at(x0 + ENABLE_RIGHT[0], y0 + ENABLE_RIGHT[1])
    wait_for(lambda: find(desktop.shown(window), *right), 10, "the right \"Disabled\" label uncovered")
    check(not find(desktop.shown(window), "label", "Left mouse button: Disabled"),
          "the left \"Disabled\" label on screen while the left channel is on")
    s.click_at(x0 + ENABLE_RIGHT[0], y0 + ENABLE_RIGHT[1])
    wait_for(lambda: not find(desktop.shown(window), *right), 10,
             "the right \"Disabled\" label covered again")


def case_screen_reader_toggle_switches_a_channel(s):
    """A screen reader's toggle on a channel's enable box switches the
    channel, as a click does: its section covers the "Disabled" label, and the
    box reads as checked; a second toggle switches it off again."""
    s.write_settings(settings())
    desktop = Desktop(s)
    s.start_program()
    s.main_window()
    window = desktop.window()
    right = ("label", "Right mouse button: Disabled")
    wait_for(lambda: find(desktop.shown(window), *right), 10, "the right channel switched off")
    box = wait_for(lambda: find(desktop.shown(window), "check box", "Right Mouse-Button auto-fire"),
                   10, "the right enable box")[0][4]
    action = box.get_action_iface()
    check(action is not None, "the enable box has no actions")
    names = [action.get_action_name(i).lower() for i in range(action.get_n_actions())]
    check("toggle" in names, f"the enable box's actions: {names}")
    action.do_action(names.index("toggle"))
    wait_for(lambda: not find(desktop.shown(window), *right), 10,
             "the right \"Disabled\" label covered after the toggle")
    check(desktop.has(box, "CHECKED"), "the enable box does not read as checked after the toggle")
    action.do_action(names.index("toggle"))
    wait_for(lambda: find(desktop.shown(window), *right), 10,
             "the right \"Disabled\" label uncovered after the second toggle")
    check(not desktop.has(box, "CHECKED"), "the enable box still reads as checked")


CASES = {
    "covered_disabled_labels_not_read": case_covered_disabled_labels_not_read,
    "every_control_named": case_every_control_named,
    "keyboard_reaches_every_control": case_keyboard_reaches_every_control,
    "screen_reader_press_opens_key_list": case_screen_reader_press_opens_key_list,
    "screen_reader_toggle_switches_a_channel": case_screen_reader_toggle_switches_a_channel,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    with Session(args.program, args.probe) as session:
        return run_case(args.case, CASES[args.case], session)


if __name__ == "__main__":
    sys.exit(main())
