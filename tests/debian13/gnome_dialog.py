"""Answers GNOME 48's remote-desktop dialog through the accessibility bus, as a
user would: `gnome_dialog.py allow` turns "Allow Remote Interaction" on and
presses Share; `gnome_dialog.py cancel` presses Cancel. GNOME 48's portal
back end is a GTK 4 program: its roles and the case of its labels differ
from GNOME 43's (tests/wayland/approve_dialog.py), so names are matched
without case and roles are not. Waits at most 30 s for the dialog; exits 1
when it never came, printing what the back end showed."""
import sys
import time

import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

BACK_END = "xdg-desktop-portal-gnome"


def nodes(node, depth=0):
    if node is None or depth > 30:
        return
    yield node, depth
    for i in range(node.get_child_count()):
        yield from nodes(node.get_child_at_index(i), depth + 1)


def back_end():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == BACK_END:
            return app
    return None


def actions(node):
    action = node.get_action_iface()
    return action.get_n_actions() if action is not None else 0


def all_named(app, name):
    """The controls of that name: GTK 4 gives a control's label the same
    name, but only the control acts."""
    return [node for node, _ in nodes(app)
            if (node.get_name() or "").replace("_", "").strip().lower() == name and actions(node)]


def named(app, name):
    found = all_named(app, name)
    return found[0] if found else None


def press(node):
    if not actions(node):
        return False
    action = node.get_action_iface()
    for i in range(action.get_n_actions()):
        if action.get_action_name(i) in ("click", "press", "activate", "toggle"):
            return action.do_action(i)
    return action.do_action(0)


def checked(node):
    states = node.get_state_set()
    return states.contains(Atspi.StateType.CHECKED) or states.contains(Atspi.StateType.PRESSED)


def dump(app):
    if app is None:
        return "the back end is not on the accessibility bus"
    return "\n".join(f"{'  ' * depth}{node.get_role_name()} {node.get_name()!r}" for node, depth in nodes(app))


def main():
    how = sys.argv[1]
    deadline = time.monotonic() + 30
    switch = None
    app = None
    while time.monotonic() < deadline:
        app = back_end()
        switch = app and named(app, "allow remote interaction")
        if switch:
            break
        time.sleep(0.3)
    if not switch:
        print("no remote-desktop dialog came:\n" + dump(app))
        return 1
    if how == "allow":
        # GNOME 48 shows a switch row: the row and the switch in it both
        # carry the name; the switch, the innermost, holds the state.
        switches = all_named(app, "allow remote interaction")
        if not any(checked(s) for s in switches):
            press(switches[-1])
        until = time.monotonic() + 5
        while not any(checked(s) for s in switches):
            if time.monotonic() > until:
                print("the switch did not turn on:\n" + dump(app))
                return 1
            time.sleep(0.1)
        # Share pressed before the dialog took the switch leaves the request
        # unanswered for good.
        time.sleep(0.3)
        button = named(app, "share")
    else:
        button = named(app, "cancel")
    if button is None or not press(button):
        print("the dialog's button is missing:\n" + dump(app))
        return 1
    print("answered", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
