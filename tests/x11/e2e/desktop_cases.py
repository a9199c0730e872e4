#!/usr/bin/env python3
"""End-to-end tests of the Linux program on a desktop: its command line, the
beeps heard through a sound server, and the installed program's settings in
the user's configuration folder.

    desktop_cases.py --program PULSATOR --probe X11_PROBE CASE
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "x11"))
from harness import BellProbe, ClickProbe, Session, TestFailure, check, run_case, wait_for  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from sound_server import RATE, SoundServer, off_schedule  # noqa: E402

F8 = 89  # row of the key table
ENABLE_LEFT = (170, 66)  # points in the main window's client area
SAVE_BUTTON = (300, 316)


def settings(**values):
    base = {"DisabledLeft": 1, "DisabledRight": 1, "Beep": 0}
    base.update(values)
    return base


# --- command line -------------------------------------------------------------------------

def case_command_line(s):
    """--help and --version answer on standard output with exit 0, without a
    display; anything else is a usage error on standard error, exit 2."""
    env = {k: v for k, v in s.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["QT_QPA_PLATFORM"] = "xcb"  # a toolkit start would fail: there is no display

    def run(*args):
        out = subprocess.run([s.program, *args], env=env, capture_output=True, timeout=20)
        return out.returncode, out.stdout.decode(), out.stderr.decode()

    code, out, err = run("--version")
    check((code, out, err) == (0, "Pulsator 1.04\n", ""), f"--version: {(code, out, err)!r}")
    for arg in ("--help", "-h"):
        code, out, err = run(arg)
        check(code == 0 and err == "", f"{arg}: exit {code}, stderr {err!r}")
        check(out.startswith("Usage: pulsator [--help | --version]\n") and "--version" in out,
              f"{arg}: {out!r}")
    for args, first in ((["--bogus"], "pulsator: unknown option '--bogus'"),
                        (["-display", ":0"], "pulsator: unknown option '-display'"),
                        (["notes.txt"], "pulsator: unexpected argument 'notes.txt'")):
        code, out, err = run(*args)
        check(code == 2 and out == "", f"{args}: exit {code}, stdout {out!r}")
        check(err.startswith(first + "\nUsage: pulsator"), f"{args}: stderr {err!r}")
    check(not os.path.exists(s.ini), "answering the command line wrote a settings file")


# --- sound ----------------------------------------------------------------------------------

def case_beeps_heard(s):
    """With "Play sound" a start is heard as four beeps about 250 ms apart
    through the user's sound server, and the left channel's stop as one more;
    without it the start is silent (the left stop still beeps). The X bell
    stays silent while a sound server plays the beeps."""
    server = SoundServer(s.dir, s.env, s.spawn, wait_for)
    s.env["PULSE_SERVER"] = server.env["PULSE_SERVER"]
    for beep in (1, 0):
        bells = BellProbe(s)
        s.write_settings(settings(DisabledLeft=0, ButtonNr=F8, IntervalLeft=500, Beep=beep))
        program = s.start_program()
        main = s.main_window()
        probe = ClickProbe(s)
        s.move_pointer(*probe.center)
        time.sleep(0.5)  # the sound thread connects at start-up
        start = server.position()
        s.key("F8")
        if beep:
            try:
                wait_for(lambda: len(server.bursts(start)) >= 4, 10, "four beeps")
            except TestFailure as missing:
                # Tells a start that was not heard from one that did not happen.
                heard = [round(o - start / RATE, 3) for o in server.bursts(start)]
                raise TestFailure(f"{missing}: heard {len(heard)} at {heard} s; the left channel clicked "
                                  f"{len(probe.presses(1))} times since the key") from None
            time.sleep(1.0)  # a fifth would have come by now
        else:
            time.sleep(2.5)  # the feedback sequence lasts 1.75 s
        onsets = server.bursts(start)
        gaps = [round((b - a) * 1000) for a, b in zip(onsets, onsets[1:])]
        print(f"Beep={beep}: beeps at {[round(o - start / RATE, 3) for o in onsets]} s, "
              f"spaced {gaps} ms")
        check(len(onsets) == 4 * beep, f"Beep={beep}: {len(onsets)} beeps after the start")
        # The timer's 250 ms, with room for a busy machine's jitter.
        late = off_schedule(onsets, 0.25)
        check(all(abs(d) <= 150 for d in late),
              f"beeps spaced {gaps} ms, off a 250 ms schedule by {late} ms")
        s.key("F8")
        wait_for(lambda: len(server.bursts(start)) >= 4 * beep + 1, 10, "the stop's beep")
        time.sleep(0.5)
        check(len(server.bursts(start)) == 4 * beep + 1, "more than one beep at the stop")
        check(bells.count() == 0, f"{bells.count()} X bells rung beside the sound server")
        if os.environ.get("PULSATOR_SOUND_DIR"):
            server.save(os.path.join(os.environ["PULSATOR_SOUND_DIR"], f"beeps-{beep}.wav"))
        s.run([s.probe_exe, "close", str(main)])
        wait_for(lambda: program.poll() is not None, 10, "the program to end")
        for proc in (bells.proc, probe.proc):
            proc.terminate()
            proc.wait(timeout=5)


# --- the installed program ------------------------------------------------------------------

def case_installed_settings(s):
    """The program installed by the package keeps its settings in the user's
    configuration folder: the first start writes the defaults there, Save
    writes there, and a second start raises the first copy."""
    program = s.installed_program
    check(program and os.path.isabs(program), "--installed PATH is needed")
    folder = os.path.dirname(program)
    beside = os.path.join(folder, "pulsator.ini")
    check(not os.path.exists(beside), f"{beside} exists before the test")
    home = os.path.join(s.dir, "home")
    os.mkdir(home)
    for config_home in (None, os.path.join(s.dir, "config")):
        s.env["HOME"] = home
        s.env.pop("XDG_CONFIG_HOME", None)
        if config_home:
            s.env["XDG_CONFIG_HOME"] = config_home
        ini = os.path.join(config_home or os.path.join(home, ".config"), "pulsator", "pulsator.ini")
        s.ini = ini
        first = s.spawn([program], cwd=s.dir)
        main = s.main_window()
        wait_for(lambda: os.path.exists(ini) and "DisabledLeft" in s.read_settings(), 10,
                 f"the settings file {ini}")
        values = s.read_settings()
        check(values.get("DisabledLeft") == "1" and values.get("ButtonNr") == "9" and
              values.get("IntervalLeft") == "200" and values.get("Beep") == "1",
              f"defaults written: {values}")
        check(oct(os.stat(os.path.dirname(ini)).st_mode & 0o777) == "0o700",
              "the settings folder is not the user's alone")
        check(not os.path.exists(beside), f"a settings file beside the installed program")

        x0, y0 = s.geometry(main)
        s.focus(main)
        s.click_at(x0 + ENABLE_LEFT[0], y0 + ENABLE_LEFT[1])
        s.click_at(x0 + SAVE_BUTTON[0], y0 + SAVE_BUTTON[1])
        wait_for(lambda: s.read_settings().get("DisabledLeft") == "0", 10, "Save to write there")

        probe = ClickProbe(s, 0, 0, 1024, 768)  # covers the main window
        second = s.spawn([program], cwd=s.dir)
        wait_for(lambda: second.poll() is not None, 15, "the second copy to end")
        check(second.returncode == 0, f"second copy exit code {second.returncode}")
        wait_for(lambda: s.stacking().index(main) > s.stacking().index(probe.window), 5,
                 "the first window to come to the front")
        check(len(s.find_windows(r"^Pulsator 1\.04$")) == 1, "more than one main window")
        s.run([s.probe_exe, "close", str(main)])
        wait_for(lambda: first.poll() is not None, 10, "the program to end")
        probe.proc.terminate()
        probe.proc.wait(timeout=5)


CASES = {name[len("case_"):]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the program built (copied for the test)")
    parser.add_argument("--probe", required=True)
    parser.add_argument("--installed", help="the program as the package installed it")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    with Session(os.path.abspath(args.program), os.path.abspath(args.probe)) as s:
        s.installed_program = args.installed
        return run_case(args.case, CASES[args.case], s)


if __name__ == "__main__":
    sys.exit(main())
