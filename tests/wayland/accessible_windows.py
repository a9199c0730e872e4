"""Prints the top-level windows of the programs of a name through the
accessibility bus, one JSON object per line (role, name, active, and the texts
of its labels), for a desktop whose windows no other interface lists:

  accessible_windows.py PROGRAM_NAME
"""
import json
import sys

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


def main():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_name() != sys.argv[1]:
            continue
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is None:
                continue
            print(json.dumps({"role": window.get_role_name(), "name": window.get_name(),
                              "active": window.get_state_set().contains(Atspi.StateType.ACTIVE),
                              "texts": label_texts(window)}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
