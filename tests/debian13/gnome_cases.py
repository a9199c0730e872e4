"""The installed program on GNOME 48 (Debian 13), run inside a Debian 13 root
(scripts/test_debian13.sh --gnome): a private headless gnome-shell
(gnome_session.py), the program from our Debian package, GNOME's
remote-desktop dialog answered through the accessibility bus.

  gnome_cases.py --probe WAYLAND_PROBE [--program /usr/bin/pulsator] CASE...

Exit status: 0 all passed, 1 one failed, 77 when gnome-shell cannot start here.
"""
import argparse
import os
import sys
import time

from gnome_session import CannotStart, GnomeSession, TestFailure, check, wait_for
from kde_cases import EVDEV_F8, buttons, settled_events, write_settings

X11_ONLY = "Hot keys reach this tool only while an X11 (XWayland) window has the focus."


def main_window(session):
    frames = [w for w in session.accessible_windows("pulsator") if w["role"] == "frame"]
    return frames[0] if len(frames) == 1 else None


def the_first_start_asks_and_the_hot_key_works_where_the_notice_says(session, args):
    """The dialog comes as the program starts; once allowed the window shows.
    Hot keys through GlobalShortcuts need an app id on GNOME 48: where the
    program binds none, its notice says hot keys work in X11 windows only,
    and F8 into a native Wayland window starts nothing; where it binds them,
    F8 starts and stops clicks there."""
    write_settings(session)
    program = session._spawn("pulsator", [args.program], dict(session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    session.answer_dialog("allow")
    window = wait_for(lambda: main_window(session), 30, "the program's window")
    check(window["name"] == "Pulsator 1.04", f"title at start: {window['name']!r}")
    time.sleep(2)
    windows = session.accessible_windows("pulsator")
    notices = [text for w in windows if w["role"] == "alert" for text in w["texts"]]
    x11_only = any(X11_ONLY in text for text in notices)
    print(f"notice: {notices or 'none'}")
    probe = session._spawn("wayland probe", [args.probe], dict(session.env, QT_QPA_PLATFORM="wayland"))
    probe.wait_line("ready", 20)
    check("platform wayland" in probe.output(), f"the probe is not a Wayland window: {probe.output()[:2]}")
    keyboard = session.keyboard()
    session.leave_overview()
    time.sleep(1)
    keyboard.tap(EVDEV_F8)
    if x11_only:
        time.sleep(3)
        check(buttons(probe) == [], f"the notice says X11 only, yet F8 clicked: {buttons(probe)[:4]}")
        print("hot keys: X11 windows only (GlobalShortcuts bound nothing)")
    else:
        wait_for(lambda: len(buttons(probe)) >= 20, 15, "clicks after F8 through GlobalShortcuts")
        keyboard.tap(EVDEV_F8)
        events = settled_events(probe)
        check(events[-1][0] == "release", f"the button was left down: {events[-3:]}")
        print("hot keys: through GlobalShortcuts")
    check(program.proc.poll() is None, f"the program ended: {program.output()[-10:]}")


CASES = {f.__name__: f for f in (
    the_first_start_asks_and_the_hot_key_works_where_the_notice_says,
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
