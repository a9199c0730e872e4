"""The windows of a program through the accessibility bus, for desktops whose
windows no other interface reaches:

  accessible.py windows PROGRAM_NAME
      prints its top-level windows, one JSON object per line (role, name,
      active, and the texts of its labels)
  accessible.py press PROGRAM_NAME NAME
      presses the button of that accessible name, as a user's click would;
      exits 1 when there is none
"""
import json
import sys
import time

import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def label_texts(node, depth=0):
    if node is None or depth > 8:
        return []
    texts = [node.get_name()] if node.get_role_name() == "label" and node.get_name() else []
    for i in range(node.get_child_count()):
        texts += label_texts(node.get_child_at_index(i), depth + 1)
    return texts


def find(node, role, name, depth=0):
    if node is None or depth > 14:
        return None
    if node.get_role_name() == role and node.get_name() == name:
        return node
    for i in range(node.get_child_count()):
        hit = find(node.get_child_at_index(i), role, name, depth + 1)
        if hit:
            return hit
    return None


def programs(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            yield app


def windows(name):
    for app in programs(name):
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is None:
                continue
            print(json.dumps({"role": window.get_role_name(), "name": window.get_name(),
                              "active": window.get_state_set().contains(Atspi.StateType.ACTIVE),
                              "texts": label_texts(window)}))
    return 0


def press(name, button_name):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        for app in programs(name):
            button = find(app, "push button", button_name)
            if button:
                button.get_action_iface().do_action(0)
                print("pressed")
                return 0
        time.sleep(0.2)
    print(f"no button '{button_name}'")
    return 1


def main():
    if sys.argv[1] == "windows":
        return windows(sys.argv[2])
    return press(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    sys.exit(main())
