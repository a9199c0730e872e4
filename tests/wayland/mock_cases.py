"""The click session's ends that no compositor gives on cue, against a mock
portal (mock_portal.py) on a private session bus: a refused session, a session
the desktop ends, a portal that goes away. In each the service says so once,
lets go of the buttons and sends nothing more. Also what no desktop sends on
cue: answers of the wrong shape, the portal's signals sent by another bus
client; and the program's second start, which must not ask the desktop.

  mock_cases.py --driver PORTAL_DRIVER [--program PULSATOR] CASE
"""
import argparse
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

from kwin_session import Process, TestFailure, check, end_bus, remove_tree, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
# The program, for the cases that start it (--program).
PROGRAM = None
# VK_F8, and the name the hot-key service gives its shortcut.
VK_F8 = 0x77
F8_SHORTCUT = "hot-key-F8"


def calls(mock):
    return [line for line in mock.output() if line.startswith("call ")]


def a_refused_session_says_so_and_clicks_nothing(env, driver_path, spawn):
    spawn_mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "refuse"],
                       stdin=True)
    spawn_mock.wait_line("ready", 10)
    driver = spawn("portal driver", [driver_path], stdin=True)
    answer = driver.ask("start", "", timeout=20)
    check(answer == "refused the desktop refused the request to click (start)", f"start: {answer}")
    driver.send("click L")
    driver.send("down R")
    check(driver.ask("held", "held") == "held 0 0", "a refused session holds a button")
    time.sleep(0.3)
    clicks = [c for c in calls(spawn_mock) if "NotifyPointerButton" in c]
    check(clicks == [], f"clicks sent through a refused session: {clicks}")


def a_refused_session_can_be_asked_for_again(env, driver_path, spawn):
    mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "refuse"], stdin=True)
    mock.wait_line("ready", 10)
    driver = spawn("portal driver", [driver_path], stdin=True)
    check(driver.ask("start", "", timeout=20).startswith("refused"), "the first start was not refused")
    mock.ask("allow", "mode allow")
    answer = driver.ask("start", "", timeout=20)
    check(answer == "started", f"asked again after a refusal: {answer}")
    driver.send("click L")
    wait_for(lambda: "call NotifyPointerButton 272 0" in calls(mock), 5, "the click after the second start")


def a_session_the_desktop_ends_is_reported_once_and_clicks_stop(env, driver_path, spawn):
    mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "allow"], stdin=True)
    mock.wait_line("ready", 10)
    driver = spawn("portal driver", [driver_path], stdin=True)
    check(driver.ask("start", "", timeout=20) == "started", "start")
    driver.send("down L")
    mock.wait_line("call NotifyPointerButton 272 1", 5)
    mock.send("end")
    line = driver.wait_line("ended", 5)
    check(line == "ended the desktop ended the session that clicks", f"reported: {line}")
    check(driver.ask("held", "held") == "held 0 0", "the button still counts as held after the session ended")
    driver.send("click L")
    driver.ask("close", "closed")
    time.sleep(0.3)
    check(calls(mock) == ["call NotifyPointerButton 272 1"],
          f"sent after the desktop ended the session: {calls(mock)}")
    check(sum(1 for line in driver.output() if line.startswith("ended")) == 1, "the end was reported twice")


def a_portal_that_goes_away_is_reported(env, driver_path, spawn):
    mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "allow"], stdin=True)
    mock.wait_line("ready", 10)
    driver = spawn("portal driver", [driver_path], stdin=True)
    check(driver.ask("start", "", timeout=20) == "started", "start")
    driver.send("down R")
    mock.wait_line("call NotifyPointerButton 273 1", 5)
    mock.stop()
    line = driver.wait_line("ended", 5)
    check(line == "ended the desktop's portal went away", f"reported: {line}")
    check(driver.ask("held", "held") == "held 0 0", "the button still counts as held")


def closing_releases_before_the_session_closes(env, driver_path, spawn):
    mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "allow"], stdin=True)
    mock.wait_line("ready", 10)
    driver = spawn("portal driver", [driver_path], stdin=True)
    check(driver.ask("start", "", timeout=20) == "started", "start")
    driver.send("down L")
    driver.send("down R")
    driver.ask("close", "closed")
    wait_for(lambda: "call Close" in calls(mock), 5, "the session's Close")
    check(calls(mock) == ["call NotifyPointerButton 272 1", "call NotifyPointerButton 273 1",
                          "call NotifyPointerButton 272 0", "call NotifyPointerButton 273 0", "call Close"],
          f"calls: {calls(mock)}")


def ticks_neither_wait_for_nor_pile_up_behind_a_slow_portal(env, driver_path, spawn):
    mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "slow"], stdin=True)
    mock.wait_line("ready", 10)
    driver = spawn("portal driver", [driver_path], stdin=True)
    check(driver.ask("start", "", timeout=20) == "started", "start")
    # 30 ticks at 10 ms: 0.3 s on their deadlines; waiting 100 ms for each
    # event's answer would take 6 s.
    begun = time.monotonic()
    driver.ask("fire L 10 30", "fired", timeout=30)
    took = time.monotonic() - begun
    check(took < 1.5, f"30 ticks at 10 ms took {took:.2f} s: the ticks waited for the portal")
    # What the portal could not take in time was skipped, not piled up: the
    # clicks stop soon after the ticks, whole and in order.
    time.sleep(0.8)
    settled = calls(mock)
    time.sleep(1.0)
    check(calls(mock) == settled, f"clicks went on {len(calls(mock)) - len(settled)} events after the ticks")
    check(4 <= len(settled) < 60, f"{len(settled)} events for 30 ticks into a portal taking 100 ms each")
    check(settled == ["call NotifyPointerButton 272 1", "call NotifyPointerButton 272 0"] * (len(settled) // 2),
          f"the clicks arrived changed: {settled}")


# Answers no portal should give, each with what the driver is asked, the
# start of its answer and, for the second identical request, the start of
# the answer a sound portal gives.
MALFORMED_ANSWERS = [
    # (method, where the shape goes, D-Bus type, request, refusal, success)
    ("RemoteDesktop.CreateSession", "results", "a(ss)", "start", "refused ", "started"),
    ("RemoteDesktop.CreateSession", "results", "a{ss}", "start", "refused ", "started"),
    ("RemoteDesktop.CreateSession", "results", "a{iv}", "start", "refused ", "started"),
    ("RemoteDesktop.CreateSession", "results", "a(s)", "start", "refused ", "started"),
    ("RemoteDesktop.Start", "results", "a{iv}", "start", "refused ", "started"),
    ("GlobalShortcuts.CreateSession", "results", "a(s)", f"register 1 0 {VK_F8}", "register 1 not-available",
     "register 1 registered F8"),
    ("GlobalShortcuts.ListShortcuts", "shortcuts", "a(ss)", f"register 1 0 {VK_F8}", "register 1 not-available",
     "register 1 registered F8"),
    ("GlobalShortcuts.ListShortcuts", "shortcuts", "a(ia{sv})", f"register 1 0 {VK_F8}",
     "register 1 not-available", "register 1 registered F8"),
    ("GlobalShortcuts.ListShortcuts", "shortcuts", "a(s)", f"register 1 0 {VK_F8}", "register 1 not-available",
     "register 1 registered F8"),
]


def answers_of_the_wrong_shape_are_refusals(env, driver_path, spawn):
    """Each malformed answer is the desktop's failure, reported like a "no";
    the service lives on, and the same request answered soundly succeeds."""
    mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "allow"], stdin=True)
    mock.wait_line("ready", 10)
    failures = []
    for method, where, shape, request, refusal, success in MALFORMED_ANSWERS:
        row = f"{method} {where} {shape}"
        driver = spawn(f"portal driver ({row})", [driver_path], stdin=True)
        try:
            mock.ask(f"malformed {method} {where} {shape}", f"malformed {method}")
            answer = driver.ask(request, "", timeout=20)
            check(answer.startswith(refusal), f"answered {answer!r}")
            if method.startswith("RemoteDesktop."):
                check(shape in answer and method.split(".")[1] in answer, f"the refusal does not say why: {answer!r}")
            answer = driver.ask(request, "", timeout=20)
            check(answer.startswith(success), f"the sound answer after it gave {answer!r}")
        except TestFailure as failure:
            failures.append(f"{row}: {failure}")
        driver.stop()
    check(not failures, "\n  " + "\n  ".join(failures))


def signals_from_another_bus_client_are_ignored(env, driver_path, spawn):
    """Only the portal speaks for the desktop: another client's Response,
    Closed or Activated, broadcast or sent to the tool alone, changes
    nothing; the portal's own still count."""
    mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "allow"], stdin=True)
    mock.wait_line("ready", 10)
    driver = spawn("portal driver", [driver_path], stdin=True)
    mock.ask("spoof-refusal", "spoofing")
    answer = driver.ask("start", "", timeout=20)
    check(answer == "started", f"a refusal from another client was taken: {answer}")
    driver.send("down L")
    mock.wait_line("call NotifyPointerButton 272 1", 5)
    mock.ask("spoof-end", "spoofed")
    time.sleep(0.5)
    check(driver.ask("held", "held") == "held 1 0", "another client's Closed let go of the button")
    check(not [line for line in driver.output() if line.startswith("ended")],
          "another client's Closed ended the session")
    answer = driver.ask(f"register 1 0 {VK_F8}", "register 1", timeout=20)
    check(answer == "register 1 registered F8", f"register: {answer}")
    mock.ask(f"spoof-press {F8_SHORTCUT}", "spoofed")
    time.sleep(0.5)
    check(not [line for line in driver.output() if line.startswith("pressed")], "another client's Activated fired")
    mock.ask(f"press {F8_SHORTCUT}", "pressed")
    driver.wait_line("pressed 1", 5)
    mock.send("end")
    driver.wait_line("ended", 5)
    check(sum(1 for line in driver.output() if line.startswith("pressed")) == 1, f"presses: {driver.output()}")


def a_second_start_ends_before_it_asks_the_desktop_anything(env, driver_path, spawn):
    """On a Wayland session (GNOME asks the user about each click session) a
    second start raises the running copy and ends without a call to the
    portal."""
    check(PROGRAM, "--program is needed")
    mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "allow"], stdin=True)
    mock.wait_line("ready", 10)
    work = tempfile.mkdtemp(prefix="pulsator-second-start-")
    started = []
    try:
        runtime = os.path.join(work, "runtime")
        home = os.path.join(work, "home")
        app_dir = os.path.join(work, "app")
        os.makedirs(runtime, mode=0o700)
        os.makedirs(home)
        os.makedirs(app_dir)
        program = os.path.join(app_dir, "pulsator")
        shutil.copy2(PROGRAM, program)
        with open(os.path.join(app_dir, "pulsator.ini"), "w") as f:
            f.write("[Settings]\nDisabledLeft=1\nDisabledRight=1\nBeep=0\n")
        program_env = dict(env, XDG_SESSION_TYPE="wayland", QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime,
                           HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        first = spawn("first start", [program], process_env=program_env)
        started.append(first)
        wait_for(lambda: any(line.endswith(" Start") for line in mock.output()), 30, "the first start's click session")
        wait_for(lambda: any(name.endswith(".sock") for name in os.listdir(runtime)), 30,
                 "the first start's instance socket")
        time.sleep(1)
        mark = len(mock.output())
        second = spawn("second start", [program], process_env=program_env)
        started.append(second)
        wait_for(lambda: second.proc.poll() is not None, 30, "the second start to end")
        check(second.proc.returncode == 0, f"the second start ended with {second.proc.returncode}")
        time.sleep(0.5)
        asked = [line for line in mock.output()[mark:] if line.startswith("got ")]
        check(not asked, f"the second start asked the portal: {asked}")
        check(first.proc.poll() is None, f"the first start ended ({first.proc.returncode})")
    finally:
        for p in started:
            p.stop()
        remove_tree(work)


CASES = {f.__name__: f for f in (
    ticks_neither_wait_for_nor_pile_up_behind_a_slow_portal,
    a_refused_session_says_so_and_clicks_nothing,
    a_refused_session_can_be_asked_for_again,
    a_session_the_desktop_ends_is_reported_once_and_clicks_stop,
    a_portal_that_goes_away_is_reported,
    closing_releases_before_the_session_closes,
    answers_of_the_wrong_shape_are_refusals,
    signals_from_another_bus_client_are_ignored,
    a_second_start_ends_before_it_asks_the_desktop_anything,
)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--program")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    global PROGRAM
    PROGRAM = args.program
    work = tempfile.mkdtemp(prefix="pulsator-mock-portal-")
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                            f"--address=unix:path={work}/bus"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    processes = []
    try:
        ready, _, _ = select.select([bus.stdout], [], [], 10)
        if not ready:
            print(f"FAIL {args.case}: the private session bus did not start")
            return 1
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()

        def spawn(name, argv, stdin=False, process_env=None):
            p = Process(name, argv, process_env or env, stdin)
            processes.append(p)
            return p

        try:
            CASES[args.case](env, args.driver, spawn)
        except TestFailure as failure:
            print(f"FAIL {args.case}: {failure}")
            for p in processes:
                print(f"--- {p.name} (exit {p.proc.poll()}):\n" + "\n".join(p.output()[-20:]))
            return 1
    finally:
        for p in reversed(processes):
            p.stop()
        end_bus(bus)
        remove_tree(work)
    print(f"ok {args.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
