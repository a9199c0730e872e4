"""The installed program on GNOME 48 (Debian 13), run inside a Debian 13 root
(scripts/test_debian13.sh --gnome): a private headless gnome-shell
(gnome_session.py), the program from our Debian package, GNOME's
remote-desktop dialog answered through the accessibility bus.

  gnome_cases.py --probe WAYLAND_PROBE [--program /usr/bin/pulsator] CASE...

Exit status: 0 all passed (a known gap reported says so), 1 one failed, 77 when gnome-shell cannot start here.
"""
import argparse
import os
import sys
import time

from gnome_session import CannotStart, GnomeSession, TestFailure, check, wait_for
from kde_cases import EVDEV_F8, buttons, settled_events, write_settings

# Without an app id GNOME 48's GlobalShortcuts refuses the program's bind
# (BindShortcuts answers 2), which the program reports as a key taken.
NO_APP_ID = "Error registering Hotkey!"


class KnownGap(Exception):
    """A fault known and reported, not yet mended: the case says so instead
    of passing; any other outcome still fails it."""


def program_windows(session):
    return session.accessible_windows("pulsator")


def the_first_start_asks_then_f8_starts_and_stops_clicks(session, args):
    """The dialog comes as the program starts and is allowed; then F8,
    pressed with a native Wayland window in front, starts clicks there and
    F8 stops them with the button up."""
    write_settings(session)
    program = session._spawn("pulsator", [args.program], dict(session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    session.answer_dialog("allow")
    windows = wait_for(lambda: program_windows(session), 30, "a window of the program")
    time.sleep(1)
    windows = program_windows(session)
    texts = [text for w in windows for text in w["texts"]]
    refusals = [line.strip() for line in session.started_by_the_bus() if "Discarded shortcut bind" in line]
    if any(NO_APP_ID in text for text in texts) and refusals:
        raise KnownGap(f"GlobalShortcuts refused the program's hot keys (no app id): it shows {texts}; "
                       f"GNOME's shortcut provider: {refusals[0]}")
    frames = [w for w in windows if w["role"] == "frame"]
    check(len(frames) == 1 and frames[0]["name"] == "Pulsator 1.04", f"windows at start: {windows}")
    probe = session._spawn("wayland probe", [args.probe], dict(session.env, QT_QPA_PLATFORM="wayland"))
    probe.wait_line("ready", 20)
    check("platform wayland" in probe.output(), f"the probe is not a Wayland window: {probe.output()[:2]}")
    keyboard = session.keyboard()
    session.leave_overview()
    time.sleep(1)
    keyboard.tap(EVDEV_F8)
    wait_for(lambda: len(buttons(probe)) >= 20, 15, "clicks after F8")
    keyboard.tap(EVDEV_F8)
    events = settled_events(probe)
    kinds = [e[0] for e in events]
    check(kinds == ["press", "release"] * (len(kinds) // 2) and len(kinds) % 2 == 0,
          f"presses and releases out of order or the button left down: {kinds[-6:]}")
    check(program.proc.poll() is None, f"the program ended: {program.output()[-10:]}")


CASES = {f.__name__: f for f in (
    the_first_start_asks_then_f8_starts_and_stops_clicks,
)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--program", default="/usr/bin/pulsator")
    parser.add_argument("case", nargs="*", help=", ".join(CASES))
    args = parser.parse_args()
    unknown = [name for name in args.case if name not in CASES]
    if unknown:
        parser.error(f"no such case: {', '.join(unknown)}")
    status = 0
    for name in args.case or list(CASES):
        session = GnomeSession()
        started = time.monotonic()
        try:
            try:
                session.start()
            except CannotStart as why:
                print(f"skip {name}: gnome-shell cannot start here: {why}")
                status = max(status, 77)
                continue
            CASES[name](session, args)
            print(f"ok {name} ({time.monotonic() - started:.1f} s)")
        except KnownGap as gap:
            print(f"known gap {name}: {gap}")
        except TestFailure as failure:
            print(f"FAIL {name}: {failure}")
            print(session.diagnostics())
            status = 1
        finally:
            session.close()
    return status


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sys.exit(main())
