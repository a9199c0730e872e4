"""The click session's ends that no compositor gives on cue, against a mock
portal (mock_portal.py) on a private session bus: a refused session, a session
the desktop ends, a portal that goes away. In each the service says so once,
lets go of the buttons and sends nothing more.

  mock_cases.py --driver PORTAL_DRIVER CASE
"""
import argparse
import os
import select
import subprocess
import sys
import tempfile
import time

from kwin_session import Process, TestFailure, check, end_bus, remove_tree, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))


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


CASES = {f.__name__: f for f in (
    ticks_neither_wait_for_nor_pile_up_behind_a_slow_portal,
    a_refused_session_says_so_and_clicks_nothing,
    a_refused_session_can_be_asked_for_again,
    a_session_the_desktop_ends_is_reported_once_and_clicks_stop,
    a_portal_that_goes_away_is_reported,
    closing_releases_before_the_session_closes,
)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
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

        def spawn(name, argv, stdin=False):
            p = Process(name, argv, env, stdin)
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
