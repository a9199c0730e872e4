#!/usr/bin/env python3
"""End-to-end cases of the ways out of the Linux program under a private Xvfb:
the system ending it (signals, the loss of its window's X connection) while a
channel holds its button down, and a Save that the file system refuses.

    way_out_cases.py --program build/.../pulsator --probe build/.../x11_probe CASE
"""
import argparse
import os
import pwd
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "x11"))
from harness import ClickProbe, Session, Skip, check, run_case, wait_for  # noqa: E402

F9 = 90  # a row of the key table
SAVE_BUTTON = (300, 316)     # points in the main window's client area (pixels)
START_MINIMIZED = (12, 320)


def settings(**values):
    base = {"DisabledLeft": 1, "DisabledRight": 1, "Beep": 0}
    base.update(values)
    return base


def hold_right_button(s):
    """Starts the program with the right channel in hold mode, fires it and
    waits until the button is down between ticks."""
    s.write_settings(settings(DisabledRight=0, RightButtonNr=F9, IntervalRight=100, RightButtonHold=1))
    program = s.start_program()
    main = s.main_window()
    probe = ClickProbe(s)
    s.move_pointer(*probe.center)
    s.key("F9")
    wait_for(lambda: len(probe.presses(3)) >= 3, 10, "right presses")
    wait_for(lambda: s.buttons_down() != 0, 5, "the right button held between ticks")
    return program, main, probe


def check_released_at_end(s, program, probe, expected_exit=0):
    wait_for(lambda: program.poll() is not None, 10, "the program to end")
    check(program.returncode == expected_exit,
          f"exit code {program.returncode}, expected {expected_exit}")
    events = probe.events(3)
    # The probe gets the last release in its own time.
    wait_for(lambda: probe.events(3)[-1][0] == "release", 5, "the held button's release")
    events = probe.events(3)
    check(events[-1][0] == "release", "the held button was not released at the end")
    check(s.buttons_down() == 0, "a button is still down after the end")


def end_by_signal(s, number):
    program, _, probe = hold_right_button(s)
    program.send_signal(number)
    check_released_at_end(s, program, probe)


def case_sigterm_releases(s):
    """SIGTERM while the right channel holds its button: released, then the end."""
    end_by_signal(s, signal.SIGTERM)


def case_sigint_releases(s):
    """Ctrl+C in the terminal (SIGINT) ends the program the same way."""
    end_by_signal(s, signal.SIGINT)


def case_sighup_releases(s):
    """The terminal closed (SIGHUP) ends the program the same way."""
    end_by_signal(s, signal.SIGHUP)


def case_xkill_releases(s):
    """xkill on the window drops the toolkit's X connection: the program
    releases the button through its own connection and ends."""
    program, main, probe = hold_right_button(s)
    code, out = s.run(["xkill", "-id", str(main)])
    check(code == 0, f"xkill failed: {out}")
    check_released_at_end(s, program, probe)


def nobody():
    try:
        return pwd.getpwnam("nobody")
    except KeyError:
        return None


def case_save_refused(s):
    """A Save the user may not write (neither the file nor its folder) keeps
    the file as it was and says so in an error box."""
    user = nobody()
    check(shutil.which("setpriv"), "setpriv is not installed (package util-linux)")
    if os.geteuid() != 0 or user is None:
        raise Skip("needs root and the user nobody to run the program as an unprivileged user")
    s.write_settings(settings())
    before = open(s.ini, "rb").read()
    # Everyone may read and run; only root may write.
    for path in (s.dir, s.app_dir):
        os.chmod(path, 0o755)
    os.chmod(s.ini, 0o644)
    runtime = os.path.join(s.dir, "xdg-nobody")
    os.mkdir(runtime, 0o700)
    os.chown(runtime, user.pw_uid, user.pw_gid)
    s.env["XDG_RUNTIME_DIR"] = runtime
    s.env["HOME"] = runtime
    program = s.spawn(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                       s.program], cwd=s.dir)
    main = s.main_window()
    x0, y0 = s.geometry(main)
    s.focus(main)
    s.click_at(x0 + START_MINIMIZED[0], y0 + START_MINIMIZED[1])  # a change: Save shows
    time.sleep(0.3)
    s.click_at(x0 + SAVE_BUTTON[0], y0 + SAVE_BUTTON[1])
    box = wait_for(lambda: s.find_window(r"^Pulsator Autofire$"), 10, "the error box of the Save")
    check(open(s.ini, "rb").read() == before, "the refused Save changed the file")
    check(not [f for f in os.listdir(s.app_dir) if f != "pulsator" and f != "pulsator.ini"],
          f"files left beside the settings: {os.listdir(s.app_dir)}")
    s.focus(box)
    s.key("Return")
    wait_for(lambda: s.find_window(r"^Pulsator Autofire$") is None, 5, "the box to close")
    check(program.poll() is None, "the program ended")


CASES = {name[len("case_"):]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    with Session(os.path.abspath(args.program), os.path.abspath(args.probe)) as s:
        return run_case(args.case, CASES[args.case], s)


if __name__ == "__main__":
    sys.exit(main())
