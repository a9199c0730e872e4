"""The click service on a private headless mutter (GNOME 43) with GNOME's
portal back end: the session's dialog answered through the accessibility
bus, clicks into a native Wayland window, a cancelled dialog, and what the
desktop offers (RemoteDesktop, no GlobalShortcuts before GNOME 48).

  mutter_cases.py --driver PORTAL_DRIVER --probe WAYLAND_PROBE [--program PULSATOR] CASE

Exit status: 0 passed, 1 failed, 77 when mutter cannot start on this machine.
"""
import argparse
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

from kwin_session import (CannotStart, Process, TestFailure, check, end_bus, ensure_x11_socket_folder, remove_tree,
                          run_case, wait_for)

F8_ROW = 89  # the settings file's row of the key table
HERE = os.path.dirname(os.path.abspath(__file__))
MUTTER = "/usr/bin/mutter"
PORTAL = "/usr/libexec/xdg-desktop-portal"
GNOME_BACK_END = "/usr/libexec/xdg-desktop-portal-gnome"


class MutterSession:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="pulsator-mutter-")
        self.processes = []
        self._bus = None

    def start(self):
        for need in (MUTTER, PORTAL, GNOME_BACK_END):
            if not os.path.exists(need):
                raise TestFailure(f"{need} is missing (scripts/install_deps.sh installs it)")
        # Its XWayland (the X11 cases) needs the X socket folder.
        ensure_x11_socket_folder()
        home, runtime = os.path.join(self.dir, "home"), os.path.join(self.dir, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                            "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE")}
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CURRENT_DESKTOP="GNOME",
                   XDG_CONFIG_HOME=os.path.join(home, ".config"))
        self._bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                      f"--address=unix:path={self.dir}/bus"], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        ready, _, _ = select.select([self._bus.stdout], [], [], 10)
        if not ready:
            raise TestFailure("the session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = self._bus.stdout.readline().strip()
        env_file = os.path.join(self.dir, "session.env")
        script = os.path.join(self.dir, "session.sh")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nenv > '{env_file}.part' && mv '{env_file}.part' '{env_file}'\nexec sleep 1000000\n")
        os.chmod(script, 0o755)
        self.mutter = self._spawn("mutter", [MUTTER, "--headless", "--wayland", "--virtual-monitor", "1280x800",
                                             "--wayland-display", "wayland-pulsator-test", "--", script], env)
        try:
            wait_for(lambda: os.path.exists(env_file) or self.mutter.proc.poll() is not None, 20, "mutter")
        except TestFailure:
            raise CannotStart("mutter did not start in 20 s:\n" + "\n".join(self.mutter.output()[-20:]))
        if self.mutter.proc.poll() is not None:
            raise CannotStart("mutter could not start:\n" + "\n".join(self.mutter.output()[-20:]))
        child = dict(line.split("=", 1) for line in open(env_file).read().splitlines() if "=" in line)
        env.update(WAYLAND_DISPLAY="wayland-pulsator-test", DISPLAY=child.get("DISPLAY", ""),
                   XDG_SESSION_TYPE="wayland")
        # Mutter's XWayland lets in only the clients its session's cookie names.
        if child.get("XAUTHORITY"):
            env["XAUTHORITY"] = child["XAUTHORITY"]
        self.env = env
        self._spawn("portal-gnome", [GNOME_BACK_END], dict(env, GDK_BACKEND="wayland"))
        self.wait_bus_name("org.freedesktop.impl.portal.desktop.gnome", 20)
        self._spawn("portal", [PORTAL], env)
        self.wait_bus_name("org.freedesktop.portal.Desktop", 20)
        return self

    def _spawn(self, name, argv, env, stdin=False):
        p = Process(name, argv, env, stdin)
        self.processes.append(p)
        return p

    def wait_bus_name(self, name, timeout):
        def present():
            out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                  "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                                 env=self.env, capture_output=True, text=True, timeout=10).stdout
            return f'"{name}"' in out
        wait_for(present, timeout, f"{name} on the session bus")

    def answer_dialog(self, how):
        result = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "approve_dialog.py"), how],
                                env=self.env, capture_output=True, text=True, timeout=60)
        check(result.returncode == 0, f"the dialog could not be answered: {result.stdout}{result.stderr}")

    def diagnostics(self):
        return "\n".join(f"--- {p.name} (exit {p.proc.poll()}):\n" + "\n".join(p.output()[-20:])
                         for p in self.processes)

    def close(self):
        for p in reversed(self.processes):
            p.stop()
        end_bus(self._bus)
        remove_tree(self.dir)


def buttons(probe):
    return [line.split()[:2] for line in probe.output() if re.match(r"(press|release) \d", line)]


def crossings(probe):
    return [line.split()[0] for line in probe.output() if re.match(r"(enter|leave) \d", line)]


def pointer_on_probe(session, driver, probe, timeout=20):
    deadline = time.monotonic() + timeout
    step = 1
    while not crossings(probe)[-1:] == ["enter"]:
        check(time.monotonic() < deadline,
              f"the pointer did not come onto the probe in {timeout} s: {crossings(probe)}")
        answer = driver.ask(f"move {step} 0", "move")
        check(answer == "moved", f"the pointer could not be moved: {answer}")
        step = -step
        time.sleep(0.2)


def approved_driver(session, args):
    driver = session._spawn("portal driver", [args.driver], session.env, stdin=True)
    driver.send("start")
    session.answer_dialog("allow")
    answer = driver.wait_line("", 30)
    check(answer == "started", f"the approved session did not start: {answer}")
    return driver


def clicks_reach_a_native_wayland_window_after_the_dialog_is_approved(session, args):
    probe = session._spawn("wayland probe", [args.probe], dict(session.env, QT_QPA_PLATFORM="wayland"))
    probe.wait_line("ready", 20)
    check("platform wayland" in probe.output(), f"the probe is no Wayland window: {probe.output()[:2]}")
    driver = approved_driver(session, args)
    # A click goes to the surface that has the pointer focus. When the dialog
    # closes, mutter gives the focus back only on the next pointer motion, and
    # only once the dialog is gone: nudge the pointer until the probe says the
    # pointer is on it, then click.
    pointer_on_probe(session, driver, probe)
    driver.send("click R")
    wait_for(lambda: len(buttons(probe)) >= 2, 5, "the first click into the probe")
    time.sleep(0.3)
    settled = len(buttons(probe))
    driver.ask("fire L 50 20", "fired")
    # Until no more come: a tick the desktop had not taken the last click of
    # by its deadline is skipped, which a loaded machine may cost a few.
    seen = -1
    while len(buttons(probe)) != seen:
        seen = len(buttons(probe))
        time.sleep(0.5)
    events = buttons(probe)[settled:]
    clicks = len(events) // 2
    check(16 <= clicks <= 20 and events == [["press", "1"], ["release", "1"]] * clicks,
          f"20 clicks gave {events}")


def a_cancelled_dialog_is_a_refusal_that_clicks_nothing(session, args):
    probe = session._spawn("wayland probe", [args.probe], dict(session.env, QT_QPA_PLATFORM="wayland"))
    probe.wait_line("ready", 20)
    driver = session._spawn("portal driver", [args.driver], session.env, stdin=True)
    driver.send("start")
    session.answer_dialog("cancel")
    answer = driver.wait_line("", 30)
    check(answer == "refused the desktop refused the request to click (start)", f"cancelled: {answer}")
    driver.send("click L")
    time.sleep(0.5)
    check(buttons(probe) == [], f"a refused session clicked: {buttons(probe)}")


def gnome_43_gives_portal_clicks_and_x11_hot_keys_with_a_notice(session, args):
    driver = session._spawn("portal driver", [args.driver], session.env, stdin=True)
    check(driver.ask("available", "available") == "available 1 0", f"offered: {driver.output()}")
    choice = driver.ask("choice", "choice")
    check(choice == "choice hot-keys=x11 clicks=portal native-window=1", f"chosen: {choice}")
    notice = driver.wait_line("notice", 5)
    check("Hot keys reach this tool only while an X11 (XWayland) window has the focus." in notice, notice)
    check("Clicks" not in notice, f"the notice speaks of clicks that work: {notice}")


def program_windows(session):
    """The program's top-level windows, read through the accessibility bus
    (mutter lists no windows otherwise): role, name, active, label texts."""
    result = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "accessible.py"), "windows", "pulsator"],
                            env=session.env, capture_output=True, text=True, timeout=30)
    check(result.returncode == 0, f"the accessibility bus could not be read: {result.stderr[-500:]}")
    windows = [json.loads(line) for line in result.stdout.splitlines()]
    # A program may be listed twice while the bus settles: one entry per window.
    return list({json.dumps(w, sort_keys=True): w for w in windows}.values())


def x11_windows_named(session, name):
    result = subprocess.run(["xdotool", "search", "--name", name], env=session.env, capture_output=True,
                            text=True, timeout=10)
    return result.stdout.split()


def the_program_asks_for_clicks_at_start_up_and_tells_once_where_hot_keys_work(session, args):
    """The notice says where hot keys do not reach (GNOME 43: no
    GlobalShortcuts) through the desktop's notifications, which take no
    focus, and no box comes over the window; once per user and desktop
    situation, never at a start minimized (a game may be running), and on
    standard error at every start."""
    check(args.program, "--program is needed")
    app_dir = os.path.join(session.dir, "app")
    os.makedirs(app_dir)
    program = os.path.join(app_dir, "pulsator")
    shutil.copy2(args.program, program)
    notifications = session._spawn("notifications", ["/usr/bin/python3", os.path.join(HERE, "notification_server.py")],
                                   session.env)
    notifications.wait_line("ready", 10)
    hot_keys_text = "Hot keys reach this tool only while an X11 (XWayland) window has the focus."

    def start(minimized=False, extra_env=None):
        with open(os.path.join(app_dir, "pulsator.ini"), "w") as f:
            f.write(f"[Settings]\nDisabledLeft=1\nDisabledRight=1\nBeep=0\nMinimized={int(minimized)}\n")
        env = {k: v for k, v in session.env.items() if k != "PULSATOR_FORCE_X11"}
        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **(extra_env or {}))
        started = session._spawn("pulsator", [program], env)
        # The dialog comes before any hot key, as the program starts.
        session.answer_dialog("allow")
        return started

    def stop(started):
        started.stop()
        wait_for(lambda: not program_windows(session), 10, "the program's windows to go")

    def notices():
        return [line for line in notifications.output() if line.startswith("notify ")]

    first = start()
    told = wait_for(notices, 20, "the notice as a notification")
    check(told == [f"notify Pulsator Autofire|Pulsator Autofire|{hot_keys_text}"], f"the notifications: {told}")
    wait_for(lambda: program_title(session) == "Pulsator 1.04", 20, "the program's window")
    time.sleep(1)
    windows = program_windows(session)
    # No box over the window: it keeps the focus.
    check([(w["role"], w["name"]) for w in windows] == [("frame", "Pulsator 1.04")], f"windows: {windows}")
    check(windows[0]["active"], f"the program's window lost the focus: {windows}")
    # The window is a Wayland window of the program's own, not an X11 one.
    check(not x11_windows_named(session, "Pulsator"), "the program's window runs through XWayland")
    check(any(hot_keys_text in line for line in first.output()),
          f"the notice is not on standard error: {first.output()[-5:]}")
    stop(first)

    # Started minimized, by a user never told: no notification.
    minimized = start(minimized=True, extra_env={"XDG_STATE_HOME": os.path.join(session.dir, "fresh-state")})
    time.sleep(4)
    check(minimized.proc.poll() is None, f"the minimized start ended: {minimized.output()[-5:]}")
    check(len(notices()) == 1, f"a notification at a minimized start: {notices()}")
    minimized.stop()

    # The same user on the same desktop again: told already, but standard
    # error still says it.
    again = start()
    wait_for(lambda: program_title(session) == "Pulsator 1.04", 20, "the program's window")
    time.sleep(3)
    check(len(notices()) == 1, f"the notice came again: {notices()}")
    check(any(hot_keys_text in line for line in again.output()), "standard error no longer says it")
    stop(again)


def program_title(session):
    frames = [w["name"] for w in program_windows(session) if w["role"] == "frame"]
    return frames[0] if len(frames) == 1 else None


def the_programs_x11_hot_key_starts_and_stops_portal_clicks_into_an_xwayland_window(session, args):
    """GNOME 43 end to end: the window on Wayland, the hot key grabbed on
    XWayland (it fires while an X11 window has the focus), the clicks through
    the RemoteDesktop portal."""
    check(args.program and args.x11_probe, "--program and --x11-probe are needed")
    app_dir = os.path.join(session.dir, "app")
    os.makedirs(app_dir)
    program = os.path.join(app_dir, "pulsator")
    shutil.copy2(args.program, program)
    with open(os.path.join(app_dir, "pulsator.ini"), "w") as f:
        f.write(f"[Settings]\nDisabledLeft=0\nDisabledRight=1\nBeep=0\nButtonNr={F8_ROW}\n"
                "IntervalLeft=50\nLeftButtonHold=0\n")
    env = {k: v for k, v in session.env.items() if k != "PULSATOR_FORCE_X11"}
    session._spawn("pulsator", [program], dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    session.answer_dialog("allow")
    wait_for(lambda: program_title(session) == "Pulsator 1.04", 20, "the program's window")
    check(not x11_windows_named(session, "Pulsator"), "the program's window runs through XWayland")
    # A game in an X11 window, in front and with the keyboard focus.
    probe = session._spawn("xwayland probe", [args.x11_probe, "window", "0", "0", "1280", "800"], session.env)
    probe.wait_line("ready", 20)
    # The pointer onto the probe, below its title bar: a session of the
    # test's own moves it down and right and clicks the right button until a
    # click arrives there.
    driver = approved_driver(session, args)
    deadline = time.monotonic() + 20
    while not buttons(probe):
        check(time.monotonic() < deadline, "no click of the test's own reached the X11 window")
        driver.ask("move 8 8", "move")
        driver.send("click R")
        time.sleep(0.3)
    time.sleep(0.5)
    settled = len(buttons(probe))
    tap = ["xdotool", "key", "F8"]
    subprocess.run(tap, env=session.env, check=True, timeout=10)
    wait_for(lambda: buttons(probe)[settled:].count(["press", "1"]) >= 10, 10, "ten left clicks in the X11 window")
    check(program_title(session) == "[F8] AutoFire: ON! Pulsator 1.04", f"running: {program_title(session)!r}")
    subprocess.run(tap, env=session.env, check=True, timeout=10)
    wait_for(lambda: program_title(session) == "Pulsator 1.04 (Stopped)", 10, "the stop")
    seen = -1
    while len(buttons(probe)) != seen:
        seen = len(buttons(probe))
        time.sleep(0.5)
    events = buttons(probe)[settled:]
    check(events == [["press", "1"], ["release", "1"]] * (len(events) // 2),
          f"the left clicks are not whole, or another button clicked: {events[-6:]}")


def a_second_start_ends_without_asking_for_a_click_session(session, args):
    """GNOME asks the player at every click session: a second start raises
    the running copy and ends before it asks, so no dialog waits for an
    answer."""
    check(args.program, "--program is needed")
    app_dir = os.path.join(session.dir, "app")
    os.makedirs(app_dir)
    program = os.path.join(app_dir, "pulsator")
    shutil.copy2(args.program, program)
    with open(os.path.join(app_dir, "pulsator.ini"), "w") as f:
        f.write("[Settings]\nDisabledLeft=1\nDisabledRight=1\nBeep=0\n")
    env = dict({k: v for k, v in session.env.items() if k != "PULSATOR_FORCE_X11"},
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    session._spawn("pulsator", [program], env)
    session.answer_dialog("allow")
    wait_for(lambda: program_title(session) == "Pulsator 1.04", 20, "the program's window")
    second = session._spawn("second start", [program], env)
    wait_for(lambda: second.proc.poll() is not None, 15, "the second start to end without the desktop's dialog")
    check(second.proc.returncode == 0, f"the second start ended with {second.proc.returncode}")
    check(program_title(session) == "Pulsator 1.04", f"the running copy's window: {program_windows(session)}")


CASES = {f.__name__: f for f in (
    a_second_start_ends_without_asking_for_a_click_session,
    the_programs_x11_hot_key_starts_and_stops_portal_clicks_into_an_xwayland_window,
    the_program_asks_for_clicks_at_start_up_and_tells_once_where_hot_keys_work,
    clicks_reach_a_native_wayland_window_after_the_dialog_is_approved,
    a_cancelled_dialog_is_a_refusal_that_clicks_nothing,
    gnome_43_gives_portal_clicks_and_x11_hot_keys_with_a_notice,
)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--program")
    parser.add_argument("--x11-probe")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    return run_case(MutterSession(), "mutter", CASES[args.case], args)


if __name__ == "__main__":
    sys.exit(main())
