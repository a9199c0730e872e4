"""The installed program on KDE Plasma 6.3 (Debian 13), run inside a Debian 13
root (scripts/test_debian13.sh): a private headless KWin 6 session
(kde_session.py), the program from our Debian package, a native Wayland probe
window in front, and F8 pressed on a RemoteDesktop keyboard session of the
test's own.

  kde_cases.py --probe WAYLAND_PROBE [--program /usr/bin/pulsator] CASE...

Exit status: 0 all passed, 1 one failed, 77 when KWin cannot start here.
"""
import argparse
import os
import signal
import statistics
import sys
import time

from kde_session import CannotStart, Kde6Session, TestFailure, check, wait_for
from probe_events import buttons, of_button, settled_events  # noqa: E402 (tests/wayland, on the path kde_session sets)

LEFT, RIGHT = 1, 3
EVDEV_F8 = 66
F8_ROW = 89  # the settings file's row of the key table


def write_settings(session, **settings):
    """The installed program's settings, in the user's configuration folder."""
    folder = os.path.join(session.env["XDG_CONFIG_HOME"], "pulsator")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    values = {"DisabledLeft": 0, "ButtonNr": F8_ROW, "IntervalLeft": 50, "LeftButtonHold": 0,
              "DisabledRight": 1, "Beep": 0}
    values.update(settings)
    with open(os.path.join(folder, "pulsator.ini"), "w") as f:
        f.write("[Settings]\n" + "".join(f"{k}={v}\n" for k, v in values.items()))


def asked(session):
    """Whether KDE's back end tried to show its remote-control dialog."""
    return any("RemoteDesktopDialog" in line for line in session.back_end_output())


def hot_key_listings(session):
    return sum("ListShortcuts called" in line for line in session.back_end_output())


def start_program(session, args):
    """The installed program, once KDE's back end has listed its hot keys:
    the last step of its start, after its click session started."""
    listed = hot_key_listings(session)
    program = session._spawn("pulsator", [args.program], session.env)
    wait_for(lambda: hot_key_listings(session) > listed or program.proc.poll() is not None, 30,
             "the program's hot keys listed by KDE's back end")
    time.sleep(0.5)
    check(program.proc.poll() is None, f"the program ended ({program.proc.returncode}):\n"
                                       + "\n".join(program.output()[-20:]))
    return program


def toggle_into_probe(session, probe, keyboard, interval_ms):
    """F8 starts left clicks at the set rate into the probe, F8 stops them
    with the button up; nothing comes after."""
    before = len(buttons(probe))
    keyboard.tap(EVDEV_F8)
    wait_for(lambda: len(of_button(buttons(probe)[before:], LEFT)) >= 40, 15,
             f"20 left clicks in the probe (have {len(buttons(probe)) - before} events)")
    keyboard.tap(EVDEV_F8)
    events = settled_events(probe)[before:]
    check(not of_button(events, RIGHT), f"the right button clicked: {of_button(events, RIGHT)[:4]}")
    kinds = [e[0] for e in events]
    check(kinds == ["press", "release"] * (len(kinds) // 2) and len(kinds) % 2 == 0,
          f"presses and releases out of order or the button left down: {kinds[:6]} ... {kinds[-6:]}")
    presses = [e[2] for e in events if e[0] == "press"]
    gap_ms = statistics.median((b - a) / 1e6 for a, b in zip(presses, presses[1:]))
    check(interval_ms * 0.6 <= gap_ms <= interval_ms * 2.4,
          f"median spacing {gap_ms:.1f} ms at an interval of {interval_ms} ms")
    time.sleep(0.5)
    check(len(buttons(probe)) == before + len(events), "clicks after the stop")
    return len(presses)


# --- cases --------------------------------------------------------------------------
def f8_starts_and_stops_clicks_into_a_native_wayland_window(session, args):
    write_settings(session)
    start_program(session, args)
    probe = session.wayland_probe(args.probe)
    toggle_into_probe(session, probe, session.keyboard(), 50)
    check(not asked(session), "KDE's back end asked for the remote control")


def a_second_start_asks_nothing_and_f8_works_again(session, args):
    # What the user allowed once holds for the next start: no dialog (the
    # root has none to show: a start that asked would not get its session).
    write_settings(session, IntervalLeft=40)
    allowed = session.permissions()
    keyboard = session.keyboard()
    program = start_program(session, args)
    probe = session.wayland_probe(args.probe)
    toggle_into_probe(session, probe, keyboard, 40)
    program.stop(signal.SIGTERM)
    check(program.proc.returncode == 0, f"the first start ended with {program.proc.returncode}")
    program = start_program(session, args)
    probe.stop()
    probe = session.wayland_probe(args.probe)
    toggle_into_probe(session, probe, keyboard, 40)
    check(not asked(session), "KDE's back end asked for the remote control")
    check(session.permissions() == allowed, f"the permissions changed: {allowed} -> {session.permissions()}")
    program.stop(signal.SIGTERM)
    check(program.proc.returncode == 0, f"the second start ended with {program.proc.returncode}")


def without_the_users_allow_the_start_asks(session, args):
    # The control of the two above: the seeded permission is what spares the
    # program KDE's dialog (which this root cannot show).
    write_settings(session)
    start_program(session, args)
    wait_for(lambda: asked(session), 30, "KDE's back end to open its remote-control dialog")


CASES = {f.__name__: f for f in (
    f8_starts_and_stops_clicks_into_a_native_wayland_window,
    a_second_start_asks_nothing_and_f8_works_again,
    without_the_users_allow_the_start_asks,
)}
NOT_ALLOWED = {without_the_users_allow_the_start_asks}


def run(case, args):
    session = Kde6Session(allowed=case not in NOT_ALLOWED)
    started = time.monotonic()
    try:
        try:
            session.start()
        except CannotStart as why:
            print(f"skip {case.__name__}: KWin cannot start here: {why}")
            return 77
        case(session, args)
    except TestFailure as failure:
        print(f"FAIL {case.__name__}: {failure}")
        print(session.diagnostics())
        return 1
    finally:
        session.close()
    print(f"ok {case.__name__} ({time.monotonic() - started:.1f} s)")
    return 0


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
        status = max(status, run(CASES[name], args))
    return status


if __name__ == "__main__":
    sys.exit(main())
