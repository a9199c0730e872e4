"""Answers the desktop's remote-desktop dialog (GNOME's portal) through the
accessibility bus, as a user would: `approve_dialog.py allow` switches "Allow
remote interaction" on and presses Share; `approve_dialog.py cancel` presses
Cancel. Waits at most 20 s for the dialog; exits 1 when it never came."""
import sys
import time

import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from accessible import find  # noqa: E402


def dialog():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app and app.get_name() == "xdg-desktop-portal-gnome":
            frame = find(app, "frame", "Remote desktop")
            if frame:
                return frame
    return None


def press(node):
    action = node.get_action_iface()
    for i in range(action.get_n_actions()):
        if action.get_action_name(i) in ("click", "press", "activate", "toggle"):
            return action.do_action(i)
    return action.do_action(0)


def main():
    deadline = time.monotonic() + 20
    frame = None
    while frame is None and time.monotonic() < deadline:
        frame = dialog()
        if frame is None:
            time.sleep(0.2)
    if frame is None:
        print("no remote-desktop dialog came")
        return 1
    if sys.argv[1] == "allow":
        switch = find(frame, "check box", "Allow remote interaction")
        if switch is None:
            print("the dialog has no 'Allow remote interaction' switch")
            return 1
        if not switch.get_state_set().contains(Atspi.StateType.CHECKED):
            press(switch)
        # Share pressed before the dialog took the switch leaves the session
        # waiting for good: wait until the switch reads on.
        until = time.monotonic() + 5
        while not switch.get_state_set().contains(Atspi.StateType.CHECKED):
            if time.monotonic() > until:
                print("the switch did not turn on")
                return 1
            time.sleep(0.1)
        time.sleep(0.3)
        button = find(frame, "push button", "_Share Share") or find(frame, "push button", "Share")
    else:
        button = find(frame, "push button", "_Cancel Cancel") or find(frame, "push button", "Cancel")
    if button is None:
        print("the dialog's button is missing")
        return 1
    press(button)
    print("answered", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
