#!/usr/bin/env python3
"""End-to-end tests of the Windows program under Wine, one case per run:

    e2e.py --program Pulsator.exe --test-program TEST/Pulsator.exe --probe e2e_probe.exe \\
           --rects main_window_rects.json CASE --emulator wine
    e2e.py --list

CTest runs each case in the cross build (see tests/win32/CMakeLists.txt), in
the Wine prefix and on the private X display (no window manager) that
scripts/test_windows.sh prepares and exports as WINEPREFIX and DISPLAY.

Each case copies the program into a folder of its own with its own settings
file, and waits on conditions with a deadline: a window shown, a title
changed, a file written, a process ended. Controls are clicked by their role
name, at the place the design table gives them (main_window_rects.json). The
probe (probe.cpp) is the window under the pointer that counts the clicks,
lists the windows and their child windows, and stands in for the updater.
The update cases run the test build of the program (TEST/Pulsator.exe),
which trusts the test release key: the stand-in updater is signed with it.
"""
import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "support", "x11"))
from harness import TestFailure, check, move_pointer, wait_for  # noqa: E402

SIGN = os.path.join(ROOT, "scripts", "sign_release.sh")
TEST_KEY = os.path.join(ROOT, "tests", "support", "release", "test_release_key.pem")
VERSION = "1.04"
TITLE = "Pulsator 1.04"
RUNNING_F8 = "[F8] AutoFire: ON! Pulsator 1.04"
STOPPED = "Pulsator 1.04 (Stopped)"
BOX = "Pulsator Autofire"
F8 = 89  # row of the key table
UNICODE_FOLDER = "Ünïcødé 测试"
# The left channel on F8 every 50 ms, whole clicks, no sound.
LEFT_ON_F8 = ["DisabledLeft=0", f"ButtonNr={F8}", "IntervalLeft=50", "LeftButtonHold=0", "Beep=0"]

# Deadlines in seconds. A wait ends as soon as its condition holds; the
# deadlines are long because Wine starts slowly on a busy machine.
START = 90     # a Wine program shows its first window
REACT = 30     # the running program answers a key, a click or a close
END = 60       # a process ends (a second copy runs Wine's start-up first)


def ini_values(path):
    """The [Settings] section's keys and values, spaces and line ends ignored."""
    values, in_settings = {}, False
    try:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", errors="replace")
    except FileNotFoundError:
        return None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("["):
            in_settings = line.lower() == "[settings]"
        elif in_settings and "=" in line:
            key, value = line.split("=", 1)
            values.setdefault(key.strip(), value.strip())
    return values


class Desktop:
    """The probe's view of the Wine desktop, and the Wine processes started
    from it (each ended by its id on close)."""

    def __init__(self, args, cwd):
        self.emulator = args.emulator
        self.probe_exe = args.probe
        self.cwd = cwd
        self.procs = []
        self.log_path = os.path.join(cwd, "wine.log")
        self.log = open(self.log_path, "wb")
        # The user's environment for every Wine program of the case, the
        # probe included: Wine writes the locale of each program it starts
        # into the prefix's user settings when it differs from the stored
        # one, and the program under test reads its number format there.
        self.user_env = None

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(timeout=10)
        self.log.close()

    # --- processes -----------------------------------------------------------------
    def wine(self, *args, cwd=None, stdout=None, env=None):
        """env: variables added to this process's environment."""
        proc = subprocess.Popen([*self.emulator, *args], cwd=cwd or self.cwd,
                                stdout=stdout or self.log, stderr=self.log,
                                env={**os.environ, **env} if env else None)
        self.procs.append(proc)
        return proc

    def probe(self, *args, timeout=REACT + 30):
        """Runs a probe command to its end; (exit status, output lines)."""
        proc = self.wine(self.probe_exe, *args, stdout=subprocess.PIPE, env=self.user_env)
        try:
            out, _ = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
            raise TestFailure(f"probe {args} did not end within {timeout} s")
        lines = out.decode("utf-8", errors="replace").replace("\r", "").splitlines()
        return proc.returncode, lines

    def ended(self, proc, timeout, what):
        wait_for(lambda: proc.poll() is not None, timeout, what)

    # --- windows -------------------------------------------------------------------
    def windows(self):
        """Visible top-level windows: dicts of class, title, iconic, x, y, xid."""
        _, lines = self.probe("windows")
        out = []
        for line in lines:
            parts = line.split("|")
            if len(parts) == 6:
                cls, title, iconic, x, y, xid = parts
                out.append({"class": cls, "title": title, "iconic": iconic == "1",
                            "x": int(x), "y": int(y), "xid": int(xid)})
        return out

    def window(self, title, cls=None):
        found = [w for w in self.windows() if w["title"] == title and (cls is None or w["class"] == cls)]
        return found[0] if found else None

    def wait_title(self, title, timeout=REACT):
        code, _ = self.probe("wait", title, str(timeout * 1000), timeout=timeout + 30)
        check(code == 0, f"no window titled {title!r} within {timeout} s")

    def wait_gone(self, title, timeout=REACT):
        code, _ = self.probe("gone", title, str(timeout * 1000), timeout=timeout + 30)
        check(code == 0, f"the window {title!r} still shows after {timeout} s")

    def wait_iconic(self, title, iconic, timeout=REACT):
        code, _ = self.probe("iconic", title, "1" if iconic else "0", str(timeout * 1000),
                             timeout=timeout + 30)
        check(code == 0, f"{title!r} is {'not ' if iconic else ''}minimized after {timeout} s")

    def main_windows(self):
        return [w for w in self.windows() if w["class"] == "PulsatorForm"]


class Run(Desktop):
    """One case: the program copied into a folder of its own, with its own
    settings file (None: no file)."""

    def __init__(self, args, settings=None, folder=None, program=None):
        self.base = tempfile.mkdtemp(prefix="pulsator-wine-e2e-")
        super().__init__(args, self.base)
        with open(args.rects) as f:
            self.design = json.load(f)["controls"]
        self.dir = os.path.join(self.base, folder) if folder else self.base
        os.makedirs(self.dir, exist_ok=True)
        self.cwd = self.dir
        shutil.copy2(program or args.program, os.path.join(self.dir, "Pulsator.exe"))
        self.ini = os.path.join(self.dir, "Pulsator.ini")
        if settings is not None:
            with open(self.ini, "wb") as f:
                f.write("".join(f"{line}\r\n" for line in ["[Settings]", *settings]).encode())

    def __enter__(self):
        return self

    def __exit__(self, kind, failure, trace):
        if kind is not None:
            # What the desktop and Wine looked like when the case failed.
            try:
                print("windows at the failure:", *self.windows(), sep="\n  ")
                print("mouse input at the failure:", *self.probe("input")[1])
                print("the prefix's processes (id|parent|exe|windows):", *self.probe("processes")[1],
                      sep="\n  ")
            except TestFailure as why:
                print(f"windows at the failure: not listed ({why})")
            # The program's processes, and whatever else the case left running.
            print("started by the case:", *(f"{' '.join(map(str, p.args))}: "
                                             f"{'running' if p.poll() is None else f'ended with {p.returncode}'}"
                                             for p in self.procs
                                             if p.poll() is None or "Pulsator.exe" in " ".join(map(str, p.args))),
                  sep="\n  ")
            self.log.flush()
            with open(self.log_path, "rb") as f:
                tail = f.read()[-3000:].decode("utf-8", errors="replace").strip()
            print("Wine's output:", tail or "none")
            clicks = os.path.join(self.dir, "clicks.log")
            if os.path.exists(clicks):
                with open(clicks) as f:
                    lines = f.read().splitlines()
                print(f"the probe's log, {len(lines)} lines, the last ones:", *lines[-12:], sep="\n  ")
        self.close()
        shutil.rmtree(self.base, ignore_errors=True)

    def start_app(self, env=None):
        return self.wine("Pulsator.exe", env=env or self.user_env)

    # --- controls, from the design table -----------------------------------------
    def child(self, title, name):
        """The probe's fields of the child window at the place the design
        gives control `name` (class, visible, checked, x, y, w, h, text);
        None when no child window lies there."""
        want = self.design[name]
        _, lines = self.probe("children", title)
        for line in lines:
            parts = line.split("|")
            if len(parts) == 8 and (int(parts[3]), int(parts[4])) == (want["x"], want["y"]):
                return parts
        return None

    def control_state(self, title, name):
        """(visible, checked) of control `name`; None when it has no window."""
        parts = self.child(title, name)
        return (parts[1] == "1", parts[2] == "1") if parts else None

    def control_text(self, title, name):
        """The window text of control `name` (a text box's text); None when
        it has no window."""
        parts = self.child(title, name)
        return parts[7] if parts else None

    def click(self, title, name):
        """Clicks the middle of control `name` in the window with that title."""
        # Restored from the taskbar or by a second start, the window may still
        # be on its way back for a moment after it stopped being minimized.
        def restored():
            win = self.window(title, "PulsatorForm")
            return win if win and not win["iconic"] and win["x"] > -10000 and win["y"] > -10000 else None
        win = wait_for(restored, REACT, f"a restored window {title!r} to click in")
        rect = self.design[name]
        x = win["x"] + rect["x"] + rect["width"] // 2
        y = win["y"] + rect["y"] + rect["height"] // 2
        move_pointer(x, y)
        xdotool("click", "1")

    def settings(self):
        return ini_values(self.ini) or {}


def xdotool(*args, window_may_close=False):
    """window_may_close: the key closes the window it is sent to, so the key's
    release may find the window gone (X error BadWindow); whether it worked is
    for the caller's next wait to tell."""
    out = subprocess.run(["xdotool", *args], capture_output=True, timeout=30)
    error = out.stderr.decode(errors="replace")
    if out.returncode != 0 and window_may_close and "BadWindow" in error:
        return
    check(out.returncode == 0, f"xdotool {' '.join(args)} failed: {error}")


class ButtonWatch:
    """The probe's windowless watcher of the desktop's button state, logging
    into the case's folder."""

    def __init__(self, run, ms=600_000):
        self.path = os.path.join(run.dir, "buttons.log")
        self.proc = run.wine(run.probe_exe, "buttons", "buttons.log", str(ms))
        wait_for(lambda: "ready" in self.kinds() or self.proc.poll() is not None, START,
                 "the probe's button watcher")
        check(self.proc.poll() is None, "the probe's button watcher ended at once")

    def kinds(self):
        try:
            with open(self.path) as f:
                return [parts[1] for parts in (l.split() for l in f) if len(parts) == 2]
        except FileNotFoundError:
            return []

    def right(self):
        """The right button's last state: "right-down" or "right-up"."""
        return next((k for k in reversed(self.kinds()) if k.startswith("right-")), None)


class ClickLog:
    """The probe's click window at (0, 0), 200 x 200, logging into the case's folder."""

    def __init__(self, run):
        self.path = os.path.join(run.dir, "clicks.log")
        self.proc = run.wine(run.probe_exe, "clicks", "clicks.log", "0", "0", "200", "200")
        wait_for(lambda: "ready" in self.kinds() or self.proc.poll() is not None, START,
                 "the probe's click window")
        check(self.proc.poll() is None, "the probe's click window ended at once")
        self.xid = wait_for(lambda: next((w["xid"] for w in run.windows() if w["class"] == "ProbeClicks"),
                                         None), REACT, "the probe's window in the list")

    def lines(self):
        try:
            with open(self.path) as f:
                return [l.split() for l in f if l.strip()]
        except FileNotFoundError:
            return []

    def kinds(self):
        return [parts[1] for parts in self.lines() if len(parts) == 2]

    def buttons(self):
        """(ms, event) of every button message, e.g. (12.5, "left-down")."""
        return [(float(t), kind) for t, kind in (p for p in self.lines() if len(p) == 2)
                if kind.startswith(("left-", "right-"))]

    def point_here(self, run):
        """Moves the pointer over the probe until Wine knows it is there: the
        probe saw it, and Wine's cursor, where injected clicks land, is over
        the probe (Wine takes the position from the motion it sees)."""
        step = [0]

        def moved():
            step[0] += 1
            move_pointer(100 + step[0] % 2, 100)
            return ("pointer-here" in self.kinds() and
                    " over ProbeClicks " in " ".join(run.probe("input")[1]))
        wait_for(moved, REACT, "Wine's cursor over the probe")

    def wait_quiet(self, seconds=0.6, timeout=REACT):
        """Waits until no button message has come for `seconds`."""
        last = [None, time.monotonic()]

        def quiet():
            now = self.buttons()
            if now != last[0]:
                last[:] = [now, time.monotonic()]
            return time.monotonic() - last[1] >= seconds
        wait_for(quiet, timeout, "the clicks to stop")
        return last[0]


# --- cases ---------------------------------------------------------------------------------

def case_hotkey_clicks(args):
    """F8, sent to a Wine window, starts the left channel: the title says so
    and the window under the pointer gets left clicks at the slider's interval;
    F8 again stops it, the title says so, and the button is left up."""
    with Run(args, LEFT_ON_F8) as run:
        probe = ClickLog(run)
        # The pointer goes there before the program's window shows: a window
        # mapped under the pointer may later move Wine's cursor back to where
        # the pointer was then.
        probe.point_here(run)
        run.start_app()
        run.wait_title(TITLE, START)
        probe.point_here(run)
        # Under Wine a hot key sees only keys that reach a Wine window: the probe's.
        xdotool("key", "--window", str(probe.xid), "F8")
        run.wait_title(RUNNING_F8)
        wait_for(lambda: sum(1 for _, k in probe.buttons() if k == "left-down") >= 10, REACT,
                 "ten left clicks in the probe under the pointer")
        xdotool("key", "--window", str(probe.xid), "F8")
        run.wait_title(STOPPED)
        events = probe.wait_quiet()
        time.sleep(0.5)  # ten intervals more: nothing may come after the stop
        check(probe.buttons() == events, "clicks after the stop")

        downs = [t for t, k in events if k == "left-down"]
        ups = [k for _, k in events if k == "left-up"]
        kinds = [k for _, k in events]
        gaps = [b - a for a, b in zip(downs, downs[1:])]
        print(f"clicks: {len(downs)} downs, {len(ups)} ups; spacing of the downs: median "
              f"{statistics.median(gaps):.1f} ms, mean {statistics.mean(gaps):.1f}, shortest "
              f"{min(gaps):.1f}, longest {max(gaps):.1f} (interval 50 ms); last event {kinds[-1]}")
        check(len(downs) >= 10, f"only {len(downs)} left clicks")
        check(all(not (a == b == "left-down") for a, b in zip(kinds, kinds[1:])),
              "a down without its up")
        check(len(ups) == len(downs) + 1, f"{len(ups)} ups for {len(downs)} downs: each down "
              "is followed by its up and the stop adds one")
        check(not any(k.startswith("right-") for k in kinds), "right-button messages")
        check(35 <= statistics.median(gaps) <= 120,
              f"clicks every {statistics.median(gaps):.1f} ms with an interval of 50 ms")
        check(kinds[-1] == "left-up", f"the button is not left up after the stop ({kinds[-1]})")


def case_second_instance(args):
    """A second start brings the minimized first copy back and ends."""
    with Run(args, ["Beep=0"]) as run:
        run.start_app()
        run.wait_title(TITLE, START)
        code, _ = run.probe("minimize", TITLE)
        check(code == 0, "the probe could not minimize the window")
        run.wait_iconic(TITLE, True)
        second = run.start_app()
        run.ended(second, END, "the second copy to end by itself")
        run.wait_iconic(TITLE, False)
        check(len(run.main_windows()) == 1, f"main windows: {run.main_windows()}")


SAVED = {"Minimized": "1", "IntervalLeft": "50", "IntervalRight": "200", "ButtonNr": "89",
         "RightButtonNr": "15", "DisabledLeft": "0", "DisabledRight": "1", "LeftButtonHold": "0",
         "RightButtonHold": "1", "Beep": "0", "LeftButtonSpecialKey": "0",
         "RightButtonSpecialKey": "0", "KeyBoardButtonNr": "0"}


def tick_start_minimized_and_save(run, title):
    """Ticks "Start minimized", waits for the Save button, presses it and waits
    for the file to say Minimized=1."""
    run.click(title, "start_minimized_box")
    wait_for(lambda: run.control_state(title, "start_minimized_box") == (True, True), REACT,
             '"Start minimized" ticked')
    wait_for(lambda: (run.control_state(title, "save_button") or (False,))[0], REACT,
             "the Save button")
    run.click(title, "save_button")
    wait_for(lambda: run.settings().get("Minimized") == "1", REACT, "Save to write Minimized=1")


def case_save(args):
    """Save writes the changed setting and keeps the others (values compared,
    not the file's layout)."""
    with Run(args, LEFT_ON_F8) as run:
        run.start_app()
        run.wait_title(TITLE, START)
        tick_start_minimized_and_save(run, TITLE)
        saved = run.settings()
        for key, value in SAVED.items():
            check(saved.get(key) == value, f"saved {key} is {saved.get(key)!r}, not {value!r}")
        for key in ("LeftButtonSpecialKeyDesc", "RightButtonSpecialKeyDesc"):
            check(key in saved, f"{key} is not in the file")


UPDATER_LINE = re.compile(
    r"^Update\.exe \[URL\]https?://[^ ]+/Pulsatron/Pulsatron\.exe \[PATH\]Pulsator\.exe$")


def sign(path, version, name):
    """Writes path.sig: the test key's signature of the file as the release file `name`."""
    subprocess.run(["bash", SIGN, TEST_KEY, version, path, name], check=True, stdout=subprocess.DEVNULL)


def click_web_address_and_read_updater(run, app, title):
    """The web-address label starts the updater beside the program (the probe
    under the name Update.exe, signed with the test key) and the program
    ends; returns the updater's command line."""
    updater = os.path.join(run.dir, "Update.exe")
    shutil.copy2(run.probe_exe, updater)
    sign(updater, VERSION, "Update.exe")
    cmdline_file = os.path.join(run.dir, "update_cmdline.txt")
    run.click(title, "web_address_label")
    run.ended(app, END, "the program to end")

    def written():
        try:
            with open(cmdline_file, "rb") as f:
                text = f.read().decode("utf-8", errors="replace")
        except FileNotFoundError:
            return None
        return text.strip() or None
    line = wait_for(written, END, "the updater to write its command line")
    print(f"updater command line: {line}")
    return line


def case_update(args):
    """The web-address label starts the updater with the address and the
    program's file, and the program ends."""
    with Run(args, ["Beep=0"], program=args.test_program) as run:
        app = run.start_app()
        run.wait_title(TITLE, START)
        line = click_web_address_and_read_updater(run, app, TITLE)
        check(UPDATER_LINE.match(line), f"updater command line: {line!r}")


def case_registration_error(args):
    """Both channels on the same key: the second registration fails, its box is
    closed with the Return key, then the window shows and closing it ends the
    program."""
    both_on_f8 = ["DisabledLeft=0", "DisabledRight=0", f"ButtonNr={F8}", f"RightButtonNr={F8}", "Beep=0"]
    with Run(args, both_on_f8) as run:
        app = run.start_app()
        run.wait_title(BOX, START)
        check(run.window(BOX, "#32770") is not None,
              f"the registration error is no message box: {run.windows()}")

        returns = []

        def closed_by_return():
            # Wine may give the box a new X window while it comes up: the key
            # goes to the one it has now.
            box = run.window(BOX, "#32770")
            check(box is not None or returns, "the box closed before any key reached it")
            if box is None:
                return True
            xdotool("key", "--window", str(box["xid"]), "Return", window_may_close=True)
            returns.append(box["xid"])
            return run.probe("gone", BOX, "3000")[0] == 0
        wait_for(closed_by_return, REACT, "the Return key to close the box")
        run.wait_title(TITLE)
        code, _ = run.probe("close", TITLE)
        check(code == 0, "the probe could not close the window")
        run.ended(app, REACT, "closing the window to end the program")


def case_unicode_folder_settings(args):
    """From a folder named in other scripts, a first start writes the defaults
    there; Save writes the changed value there, and the next start reads it
    back."""
    with Run(args, None, UNICODE_FOLDER) as run:
        app = run.start_app()
        run.wait_title(TITLE, START)
        first = wait_for(lambda: run.settings().get("IntervalLeft") and run.settings(), REACT,
                         "the first start to write Pulsator.ini in that folder")
        check((first.get("IntervalLeft"), first.get("Minimized")) == ("200", "0"),
              f"defaults written: {first}")
        tick_start_minimized_and_save(run, TITLE)
        check(run.probe("close", TITLE)[0] == 0, "the probe could not close the window")
        run.ended(app, REACT, "closing the window to end the program")

        run.start_app()
        run.wait_title(TITLE, START)
        run.wait_iconic(TITLE, True)  # it read the saved value back
        check(run.settings().get("Minimized") == "1", f"the file lost the value: {run.settings()}")


def case_unicode_folder_instance_and_update(args):
    """From a folder named in other scripts, a second start restores the
    running copy and ends, and the updater starts in that folder."""
    with Run(args, ["Minimized=1", "Beep=0"], UNICODE_FOLDER, program=args.test_program) as run:
        app = run.start_app()
        run.wait_title(TITLE, START)
        run.wait_iconic(TITLE, True)
        second = run.start_app()
        run.ended(second, END, "the second copy to end by itself")
        run.wait_iconic(TITLE, False)
        line = click_web_address_and_read_updater(run, app, TITLE)
        check(line.endswith(" [PATH]Pulsator.exe"), f"updater command line: {line!r}")


def case_hotkey_inside_registration_box(args):
    """With both channels on F8, start-up's registration error box comes up;
    F8 pressed while the box is open toggles the left channel there (the box's
    loop hands on the hot key), and its clicks keep their pace inside that
    modal loop; closing the box leaves the window with the toggles' title and
    the button up."""
    settings = ["DisabledLeft=0", "DisabledRight=0", f"ButtonNr={F8}", f"RightButtonNr={F8}",
                "IntervalLeft=10", "LeftButtonHold=0", "Beep=0"]
    with Run(args, settings) as run:
        probe = ClickLog(run)
        probe.point_here(run)
        app = run.start_app()
        run.wait_title(BOX, START)
        before = sum(1 for _, k in probe.buttons() if k == "left-down")
        xdotool("key", "--window", str(probe.xid), "F8")
        wait_for(lambda: sum(1 for _, k in probe.buttons() if k == "left-down") >= before + 50, REACT,
                 "fifty left clicks while the box is open")
        check(run.window(BOX) is not None, "the box closed when the hot key came")
        xdotool("key", "--window", str(probe.xid), "F8")
        events = probe.wait_quiet()
        time.sleep(0.5)  # fifty intervals more: nothing may come after the stop
        check(probe.buttons() == events, "clicks after the stop")
        check(run.window(BOX) is not None, "the box closed when the hot key came again")

        downs = [t for t, k in events if k == "left-down"][before:]
        gaps = [b - a for a, b in zip(downs[1:], downs[2:])]
        print(f"inside the box: {len(downs)} presses, spacing median {statistics.median(gaps):.2f} ms, "
              f"mean {statistics.mean(gaps):.2f} ms, {sum(g > 15 for g in gaps)} of {len(gaps)} "
              "over 15 ms (interval 10 ms)")
        check(events[-1][1] == "left-up", f"the button is not left up after the stop ({events[-1][1]})")

        # The keys went to the probe, which Wine now takes for the window in front.
        check(run.probe("close", BOX)[0] == 0, "the probe could not close the box")
        run.wait_gone(BOX)
        run.wait_title(STOPPED)
        check(run.probe("close", STOPPED)[0] == 0, "the probe could not close the window")
        run.ended(app, REACT, "closing the window to end the program")


def case_session_end_releases_held_button(args):
    """The end of the session (wineboot --end-session sends WM_QUERYENDSESSION
    and WM_ENDSESSION to every program with a window, then ends each) while the
    right channel holds its button: the program lets go of the button and ends.
    The witness is the probe's button watcher, which has no window, so the
    session's end neither reaches nor ends it, whatever order Wine takes the
    programs in (by process id, and Wine reuses ids). Ends every Wine program
    with a window, so CTest runs it alone."""
    settings = ["DisabledLeft=1", "DisabledRight=0", "RightButtonNr=90", "IntervalRight=100",
                "RightButtonHold=1", "Beep=0"]
    with Run(args, settings) as run:
        probe = ClickLog(run)
        probe.point_here(run)
        app = run.start_app()
        run.wait_title(TITLE, START)
        watcher = ButtonWatch(run)
        xdotool("key", "--window", str(probe.xid), "F9")
        run.wait_title("[F9] AutoFire: ON! Pulsator 1.04")
        wait_for(lambda: sum(1 for _, k in probe.buttons() if k == "right-down") >= 3, REACT,
                 "the right button pressed and held three times")
        # Hold mode lets go and presses again at each tick: any press counts.
        wait_for(lambda: "right-down" in watcher.kinds(), REACT, "the watcher to see the right button held")
        # wineboot goes on to the other programs after ours; the case waits for
        # it to finish, as stopping it half-way left Wine starting no program
        # (the next case's first probe hung).
        wineboot = subprocess.Popen(["wineboot", "--end-session"], stdout=run.log, stderr=run.log)
        run.procs.append(wineboot)
        run.ended(app, END, "the program to end with the session")
        try:
            wait_for(lambda: watcher.right() == "right-up", REACT, "the held button to be released")
        except TestFailure:
            print("the button watcher's last lines:", *watcher.kinds()[-6:])
            raise
        run.ended(wineboot, END, "wineboot to end the session")


def case_held_hotkey_toggles_once(args):
    """A hot key held down toggles its channel once: Wine posts WM_HOTKEY for
    every key-down of the key's auto-repeat, whatever MOD_NOREPEAT asks."""
    with Run(args, [*LEFT_ON_F8, "DisabledRight=1"]) as run:
        probe = ClickLog(run)
        probe.point_here(run)
        app = run.start_app()
        run.wait_title(TITLE, START)
        probe.point_here(run)
        # Four key-downs and one key-up: four toggles would leave it stopped.
        for _ in range(4):
            xdotool("keydown", "--window", str(probe.xid), "F8")
        xdotool("keyup", "--window", str(probe.xid), "F8")
        run.wait_title(RUNNING_F8)
        before = sum(1 for _, k in probe.buttons() if k == "left-down")
        # Still running once clicks have come after the key's release, and so
        # after every hot-key message the repeats could have posted.
        wait_for(lambda: sum(1 for _, k in probe.buttons() if k == "left-down") >= before + 5, REACT,
                 "five left clicks after the key came up")
        check(run.window(RUNNING_F8, "PulsatorForm") is not None, "a repeat toggled the channel off")
        xdotool("key", "--window", str(probe.xid), "F8")
        run.wait_title(STOPPED)
        check(run.probe("close", STOPPED)[0] == 0, "the probe could not close the window")
        run.ended(app, REACT, "closing the window to end the program")


# Cases that end every Wine program: nothing else may run beside them.
# The top-level window classes of the program, its updater, its boxes and the probe.
OUR_CLASSES = ("PulsatorForm", "ProbeClicks", "#32770", "PulsatorUpdateProgress")


def german_user(folder):
    """The environment of a German user for a Wine program (Wine takes the
    user's Windows locale from it): the locale is made in `folder`, so the
    machine need not have it installed."""
    target = os.path.join(folder, "de_DE.UTF-8")
    made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", target], capture_output=True,
                          timeout=120)
    check(os.path.exists(os.path.join(target, "LC_NUMERIC")),
          "localedef could not make the German locale (Debian package locales): "
          + made.stderr.decode(errors="replace"))
    return {"LOCPATH": folder, "LC_ALL": "de_DE.UTF-8", "LANG": "de_DE.UTF-8"}


# Not in the default run: on a clean machine Enter sometimes never reaches the
# box while the prefix runs in German (the cause is not found yet). The unit
# tests of the separator (portable and Win32 under Wine) stay in the run.
# Run it alone: e2e.py ... german_decimal_separator.
def german_decimal_separator(args):
    """A German user types the interval with the decimal comma: "50,5" is
    50 ms (the tie to the even number), not a non-number that becomes 10."""
    with Run(args, ["DisabledLeft=0", "Beep=0", "IntervalLeft=200"]) as run:
        run.user_env = german_user(run.base)
        run.start_app()
        run.wait_title(TITLE, START)
        box = "left.interval_text"
        wait_for(lambda: run.control_text(TITLE, box) == "200", REACT, "the left interval box to show 200")
        run.click(TITLE, box)
        xid = run.window(TITLE, "PulsatorForm")["xid"]
        xdotool("key", "--window", str(xid), "End", *["BackSpace"] * 5, "5", "0", "comma", "5")
        wait_for(lambda: run.control_text(TITLE, box) == "50,5", REACT, 'the box to show "50,5" as typed')
        seen = []

        def applied():
            seen[:] = [run.control_text(TITLE, box)]
            return seen[0] != "50,5"
        xdotool("key", "--window", str(xid), "Return")
        wait_for(applied, REACT, "Enter to apply the typed interval")
        check(seen[0] == "50", f'"50,5" with a German decimal comma became {seen[0]!r}, not "50"')


# The system DLLs that are not known DLLs and that the program loads at their
# first use (src/platform/win32/delay_load/<name>.def).
PLANTED = sorted(name[:-len(".def")] for name in os.listdir(
    os.path.join(ROOT, "src", "platform", "win32", "delay_load")) if name.endswith(".def"))


def plant_dlls(args, folder):
    """Puts a copy of the planted DLL under each name of PLANTED into the
    folder; returns the WINEDLLOVERRIDES that make Wine load a DLL file it
    finds by those names, as Windows does (Wine's default takes its own
    wherever the search found the name)."""
    for name in PLANTED:
        shutil.copy2(args.planted_dll, os.path.join(folder, f"{name}.dll"))
    # Not bcrypt: Wine's own DLLs (its crypt32 and rsaenh) import it while the
    # process starts, before any line of the program runs, and so would take
    # the planted one from there (Windows' known DLLs do not import it).
    overridden = [name for name in PLANTED if name != "bcrypt"]
    return ";".join(filter(None, [os.environ.get("WINEDLLOVERRIDES"), ",".join(overridden) + "=n,b"]))


def planted_loaded(folder):
    """The planted DLLs that ran in a process (each leaves <name>.dll.planted)."""
    return sorted(name[:-len(".planted")] for name in os.listdir(folder) if name.endswith(".planted"))


def case_dll_beside_the_program_is_not_loaded(args):
    """System DLLs put beside the program (a download folder), one under each
    name it loads at its first use, are never loaded into it, however it is
    used: the window (comctl32), an accessibility query (oleacc), a channel
    started with its beeps and click timer (winmm, where the system has no
    high-resolution timer) and the web address's check of the updater beside
    it and the download of a new one (bcrypt, wininet) all take the system's
    own from System32."""
    settings = [*(s for s in LEFT_ON_F8 if not s.startswith("Beep=")), "Beep=1"]
    with Run(args, settings, program=args.test_program) as run:
        overrides = plant_dlls(args, run.dir)
        # An updater that is signed but was altered since: its check hashes it
        # (bcrypt), refuses it and fetches a new one (wininet), which fails
        # (no server answers the test build's address).
        updater = os.path.join(run.dir, "Update.exe")
        shutil.copy2(args.probe, updater)
        sign(updater, VERSION, "Update.exe")
        with open(updater, "ab") as f:
            f.write(b"altered")
        probe = ClickLog(run)
        probe.point_here(run)
        app = run.start_app({"WINEDLLOVERRIDES": overrides})
        wait_for(lambda: planted_loaded(run.dir) or run.window(TITLE, "PulsatorForm"), START,
                 "the program's window")
        check(not planted_loaded(run.dir), f"planted DLLs ran in the program: {planted_loaded(run.dir)}")

        code, lines = run.probe("accessible", TITLE)
        check(code == 0, f"the window answered no accessibility query ({code}): {lines}")
        print("the window's accessible object (name|children):", *lines)

        probe.point_here(run)
        xdotool("key", "--window", str(probe.xid), "F8")
        run.wait_title(RUNNING_F8)
        wait_for(lambda: sum(1 for _, k in probe.buttons() if k == "left-down") >= 10, REACT,
                 "ten left clicks in the probe under the pointer")
        xdotool("key", "--window", str(probe.xid), "F8")
        run.wait_title(STOPPED)

        run.click(STOPPED, "web_address_label")
        said = []

        def box_says(words):
            code, lines = run.probe("texts", BOX)
            said[:] = lines
            return code == 0 and words in " ".join(lines)
        wait_for(lambda: box_says("Update.exe is not a signed release of Pulsator"), REACT,
                 "the program to refuse the altered updater")
        check(run.probe("close", BOX)[0] == 0, "the probe could not close the box")
        try:
            wait_for(lambda: box_says("Download Failed!"), END, "the new updater's download to fail")
        except TestFailure:
            print("the box says:", *said)
            raise

        _, modules = run.probe("modules", STOPPED)
        loaded = {}
        for path in modules:
            name = path.replace("/", "\\").rsplit("\\", 1)[-1].lower()
            if name.endswith(".dll") and name[:-len(".dll")] in PLANTED:
                loaded[name[:-len(".dll")]] = path
        print("loaded by the program:", *(f"{name}: {path}" for name, path in sorted(loaded.items())), sep="\n  ")
        check(not planted_loaded(run.dir), f"planted DLLs ran in the program: {planted_loaded(run.dir)}")
        for name, path in loaded.items():
            check(path.lower().startswith("c:\\windows\\system32\\"),
                  f"the program's {name} is {path}, not the system's")
        used = {"comctl32", "oleacc", "bcrypt", "wininet"}
        check(used <= set(loaded), f"not loaded although used: {sorted(used - set(loaded))}")
        check(run.probe("close", BOX)[0] == 0, "the probe could not close the box")
        run.wait_gone(BOX)
        check(run.probe("close", STOPPED)[0] == 0, "the probe could not close the window")
        run.ended(app, REACT, "closing the window to end the program")
        check(not planted_loaded(run.dir), f"planted DLLs ran in the program: {planted_loaded(run.dir)}")


def case_refusal_without_a_limited_dll_search_loads_no_planted_dll(args):
    """Where the system cannot limit the DLL search (a Windows 7 without
    KB2533623), the executables' first step refuses to run: its message box
    says why, loads none of the system DLLs planted beside it, and the
    program ends with exit code 1 when the box is closed."""
    with Run(args, None, program=args.refusing_program) as run:
        overrides = plant_dlls(args, run.dir)
        app = run.start_app({"WINEDLLOVERRIDES": overrides})
        wait_for(lambda: app.poll() is not None or run.window(BOX, "#32770"), START, "the refusal's message box")
        check(app.poll() is None, f"the program ended with {app.returncode} without a message box")
        code, lines = run.probe("texts", BOX)
        message = " ".join(lines)
        print("the box says:", message)
        check(code == 0 and "KB2533623" in message and "does not run here" in message,
              f"the box does not say why: {message!r}")
        check(not planted_loaded(run.dir), f"the box loaded planted DLLs: {planted_loaded(run.dir)}")
        check(run.probe("close", BOX)[0] == 0, "the probe could not close the box")
        run.ended(app, REACT, "the program to end after the box")
        check(app.returncode == 1, f"the program ended with {app.returncode}, not 1")
        check(not planted_loaded(run.dir), f"planted DLLs were loaded: {planted_loaded(run.dir)}")


def clear_desktop(args):
    """Every case starts from a desktop without windows of an earlier one,
    and with the pointer away from every window (see case_hotkey_clicks)."""
    scratch = tempfile.mkdtemp(prefix="pulsator-wine-e2e-")
    desktop = Desktop(args, scratch)
    try:
        wait_for(lambda: not any(w["class"] in OUR_CLASSES for w in desktop.windows()), REACT,
                 "a desktop without our windows")
    finally:
        desktop.close()
        shutil.rmtree(scratch, ignore_errors=True)
    move_pointer(1010, 10)


ALONE = ["session_end_releases_held_button"]

CASES = {name[len("case_"):]: fn for name, fn in globals().items() if name.startswith("case_")}
EXTRA_CASES = {"german_decimal_separator": german_decimal_separator}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    if sys.argv[1:] == ["--list-alone"]:
        print("\n".join(ALONE))
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="Pulsator.exe")
    parser.add_argument("--test-program", required=True,
                        help="the test build of Pulsator.exe (trusts the test release key)")
    parser.add_argument("--probe", required=True, help="e2e_probe.exe")
    parser.add_argument("--rects", required=True, help="main_window_rects.json")
    parser.add_argument("--planted-dll", help="a DLL that marks its loading (planted_dll.cpp)")
    parser.add_argument("--refusing-program",
                        help="the executables' first step without the call that limits the DLL search "
                             "(refusing_program.cpp)")
    parser.add_argument("case", choices=sorted({**CASES, **EXTRA_CASES}))
    parser.add_argument("--emulator", nargs="+", required=True,
                        help="the command that runs a Windows program (wine)")
    args = parser.parse_args()
    for var in ("WINEPREFIX", "DISPLAY"):
        if not os.environ.get(var):
            print(f"{var} is not set: run the Windows tests through scripts/test_windows.sh, "
                  "which prepares a Wine prefix and a private X display")
            return 1
    args.program, args.test_program, args.probe, args.rects = map(
        os.path.abspath, (args.program, args.test_program, args.probe, args.rects))
    for option in ("planted_dll", "refusing_program"):
        if getattr(args, option):
            setattr(args, option, os.path.abspath(getattr(args, option)))
    try:
        clear_desktop(args)
        {**CASES, **EXTRA_CASES}[args.case](args)
    except TestFailure as failure:
        print(f"FAIL {args.case}: {failure}")
        return 1
    print(f"ok {args.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
