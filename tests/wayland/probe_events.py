"""The button events a probe window prints ("press 1 NS", "release 3 NS",
with an optional serial between), read back by every Wayland case script."""
import re
import time

from kwin_session import check


def buttons(probe):
    """(kind, button, ns) of each press and release the probe got."""
    events = []
    for line in probe.output():
        m = re.match(r"(press|release) (\d+) (?:\d+ )?(\d+)$", line)
        if m:
            events.append((m.group(1), int(m.group(2)), int(m.group(3))))
    return events


def of_button(events, button):
    return [e for e in events if e[1] == button]


def check_alternating(events, button):
    kinds = [e[0] for e in of_button(events, button)]
    for i, kind in enumerate(kinds):
        check(kind == ("press" if i % 2 == 0 else "release"),
              f"button {button}'s events out of order at {i}: {kinds[max(0, i - 3):i + 3]}")


def settled_events(probe):
    """The button events once no more come."""
    seen = -1
    while len(buttons(probe)) != seen:
        seen = len(buttons(probe))
        time.sleep(0.5)
    return buttons(probe)
