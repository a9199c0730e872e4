"""What no compositor does on cue, against a mock portal (mock_portal.py) on
a private session bus: a refused session, a session the desktop ends, a
portal that goes away (in each the click service says so once, lets go of
the buttons and sends nothing more); a slow portal; a permission kept, handed
back or refused; shortcuts bound by CreateSession or by BindShortcuts. Also
what no desktop sends on cue: answers of the wrong shape, the portal's
signals sent by another bus client; and the program's second start, which
must not ask the desktop.

  mock_cases.py --driver PORTAL_DRIVER [--program PULSATOR] CASE
"""
import argparse
import os
import select
import shutil
import stat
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
    # Both presses taken: a press the desktop has not yet taken is dropped
    # at the close, not sent and released.
    mock.wait_line("call NotifyPointerButton 273 1", 5)
    driver.ask("close", "closed")
    wait_for(lambda: "call Close" in calls(mock), 5, "the session's Close")
    check(calls(mock) == ["call NotifyPointerButton 272 1", "call NotifyPointerButton 273 1",
                          "call NotifyPointerButton 272 0", "call NotifyPointerButton 273 0", "call Close"],
          f"calls: {calls(mock)}")


PRESS, RELEASE = "call NotifyPointerButton 272 1", "call NotifyPointerButton 272 0"


def clicks(mock):
    return [c for c in calls(mock) if "NotifyPointerButton" in c]


def settled_clicks(mock, quiet=0.6, timeout=20):
    """The clicks once the portal has had none for `quiet` seconds."""
    deadline = time.monotonic() + timeout
    seen, since = clicks(mock), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.05)
        now = clicks(mock)
        if now != seen:
            seen, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return seen
    raise TestFailure(f"the clicks did not stop in {timeout} s: {len(seen)} so far")


def every_tick_reaches_a_slow_portal_in_order_without_waiting(env, driver_path, spawn):
    # The portal takes 100 ms for each event, the ticks come every 10 ms: the
    # ticks must neither wait for it nor be dropped while it lags.
    mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "slow"], stdin=True)
    mock.wait_line("ready", 10)
    driver = spawn("portal driver", [driver_path], stdin=True)
    check(driver.ask("start", "", timeout=20) == "started", "start")
    ticks = 20
    begun = time.monotonic()
    driver.ask(f"fire L 10 {ticks}", "fired", timeout=30)
    took = time.monotonic() - begun
    check(took < 1.5, f"{ticks} ticks at 10 ms took {took:.2f} s: the ticks waited for the portal")
    got = settled_clicks(mock)
    check(got == [PRESS, RELEASE] * ticks,
          f"{len(got)} events for {ticks} ticks (expected {2 * ticks}, each press before its release): "
          f"{got[:6]} ...")


def a_stop_drops_the_clicks_a_slow_portal_has_not_taken(env, driver_path, spawn):
    # (tick mode, what each tick sends) for a normal click and a hold-mode
    # tick, whose button stays down between the ticks.
    for mode, tick in (("", [PRESS, RELEASE]), ("hold", [RELEASE, PRESS])):
        mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "slow"],
                     stdin=True)
        mock.wait_line("ready", 10)
        driver = spawn("portal driver", [driver_path], stdin=True)
        check(driver.ask("start", "", timeout=20) == "started", f"start ({mode or 'normal'})")
        driver.ask(f"fire L 10 20 {mode}", "fired", timeout=30)
        # The stop's release, as the engine sends it.
        driver.send("up L")
        check(driver.ask("held", "held") == "held 0 0", f"the button still counts as held ({mode or 'normal'})")
        stopped_at = len(clicks(mock))
        got = settled_clicks(mock)
        what = f"{mode or 'normal'} ticks: {got}"
        # At most the event in flight at the stop, then the stop's release.
        check(len(got) <= stopped_at + 2, f"{len(got) - stopped_at} events after the stop; {what}")
        check(len(got) < 20, f"the backlog was sent after the stop; {what}")
        # Each tick's events whole, the button up at the end, no release twice.
        body = got[1:] if mode == "hold" else got
        check(got[:2] == tick and all(a != b for a, b in zip(body, body[1:])) and got[-1] == RELEASE,
              f"out of order, or not released once at the end; {what}")
        driver.stop()
        mock.stop()


def token_file(env):
    return os.path.join(env["XDG_STATE_HOME"], "pulsator", "remote-desktop-token")


def selects(mock, at_least=0):
    """The sessions' SelectDevices lines; waits until there are at least
    `at_least` (the mock's output is read by a thread that may lag behind
    an answer the driver already has)."""
    if at_least:
        wait_for(lambda: len([line for line in mock.output() if line.startswith("select")]) >= at_least, 5,
                 f"{at_least} sessions asked for")
    return [line for line in mock.output() if line.startswith("select")]


def read_text(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return None


def start_mock(spawn, *args):
    mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), *args], stdin=True)
    mock.wait_line("ready", 10)
    return mock


def the_desktops_permission_is_kept_and_handed_back_at_the_next_start(env, driver_path, spawn):
    mock = start_mock(spawn, "allow", "--remote-desktop-version", "2")
    path = token_file(env)
    # (the restore token asked with, the one kept after the start)
    for number, (asked_with, kept) in enumerate(((None, "token1"), ("token1", "token2"), ("token2", "token3")), 1):
        driver = spawn("portal driver", [driver_path], stdin=True)
        check(driver.ask("start", "", timeout=20) == "started", f"start with {asked_with}")
        want = "select persist_mode=2" + (f" restore_token={asked_with}" if asked_with else "")
        check(selects(mock, number)[-1] == want, f"asked {selects(mock)[-1]!r}, expected {want!r}")
        check(read_text(path) == kept + "\n", f"kept {read_text(path)!r}, expected {kept!r}")
        # The user's alone: the file and the folder it made.
        check(stat.S_IMODE(os.stat(path).st_mode) == 0o600, f"file mode {oct(os.stat(path).st_mode)}")
        check(stat.S_IMODE(os.stat(os.path.dirname(path)).st_mode) == 0o700, "folder mode")
        driver.ask("close", "closed")
        driver.stop()
    check(len(selects(mock)) == 3, f"a session too many: {selects(mock)}")
    check(sorted(os.listdir(os.path.dirname(path))) == ["remote-desktop-token"],
          f"left beside the token: {os.listdir(os.path.dirname(path))}")


def a_refused_token_falls_back_to_asking_the_user(env, driver_path, spawn):
    path = token_file(env)
    # (what the file holds, the desktop's answer to a new session, the
    # start's result, the sessions asked for, what the file holds after)
    rows = (
        ("stale\n", "allow", "started", ["select persist_mode=2 restore_token=stale", "select persist_mode=2"],
         "token1\n"),
        # The user's "no" to the dialog a stale token brought is final.
        ("stale\n", "refuse", "refused", ["select persist_mode=2 restore_token=stale"], None),
        # Not a token of ours: the user is asked.
        ("two words\n", "allow", "started", ["select persist_mode=2"], "token1\n"),
    )
    for held, mode, result, asked, after in rows:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(held)
        mock = start_mock(spawn, mode, "--remote-desktop-version", "2")
        driver = spawn("portal driver", [driver_path], stdin=True)
        answer = driver.ask("start", "", timeout=20)
        row = f"{held!r} then {mode}"
        check(answer.split(" ")[0] == result, f"{row}: {answer}")
        check(selects(mock, len(asked)) == asked, f"{row}: sessions {selects(mock)}")
        check(read_text(path) == after, f"{row}: the file holds {read_text(path)!r}")
        driver.stop()
        mock.stop()


def the_token_is_never_written_through_a_link(env, driver_path, spawn):
    path = token_file(env)
    os.makedirs(os.path.dirname(path))
    victim = os.path.join(env["XDG_STATE_HOME"], "victim")
    with open(victim, "w") as f:
        f.write("precious\n")
    os.symlink(victim, path)
    mock = start_mock(spawn, "allow", "--remote-desktop-version", "2")
    driver = spawn("portal driver", [driver_path], stdin=True)
    check(driver.ask("start", "", timeout=20) == "started", "start")
    check(selects(mock, 1) == ["select persist_mode=2"], f"a link was read as a token: {selects(mock)}")
    check(read_text(victim) == "precious\n", f"written through the link: {read_text(victim)!r}")
    check(not os.path.islink(path) and read_text(path) == "token1\n", "the link was not replaced by the token")


def a_portal_without_persistence_is_asked_as_before(env, driver_path, spawn):
    # Version 1 refuses the options it does not know (the mock answers an error).
    mock = start_mock(spawn, "allow")
    driver = spawn("portal driver", [driver_path], stdin=True)
    check(driver.ask("start", "", timeout=20) == "started", "start")
    check(selects(mock, 1) == ["select"], f"asked {selects(mock)}")
    check(not os.path.exists(os.path.dirname(token_file(env))), "a token folder for a portal that keeps none")


def binds(mock, at_least=0):
    """The BindShortcuts lines, once there are at least `at_least` (see
    selects); with none due, a moment for any the mock still has to print."""
    said = lambda: [line for line in mock.output() if line.startswith("shortcuts BindShortcuts")]
    if at_least:
        wait_for(lambda: len(said()) >= at_least, 5, f"{at_least} BindShortcuts calls")
    else:
        time.sleep(0.2)
    return said()


def bind_shortcuts_is_asked_only_for_what_the_desktop_lists_unbound(env, driver_path, spawn):
    # KDE up to 6.3 binds the shortcuts CreateSession hands it and answers
    # BindShortcuts by opening its settings over the game; KDE 6.4 and GNOME
    # bind in BindShortcuts alone and list what they bound.
    keys = ((0, 119, "F8"), (1, 120, "F9"))
    for how, first_binds in (("bind-at-create", []),
                             ("bind-on-request", ["shortcuts BindShortcuts hot-key-F8",
                                                  "shortcuts BindShortcuts hot-key-F9"])):
        mock = start_mock(spawn, "allow", "--shortcuts", how)
        for start in (1, 2):
            driver = spawn("portal driver", [driver_path], stdin=True)
            # As the program starts: a registration per key.
            for id_, vk, name in keys:
                answer = driver.ask(f"register {id_} 0 {vk}", f"register {id_}")
                check(answer == f"register {id_} registered {name}", f"{how}, start {start}: {answer}")
            check(binds(mock, len(first_binds)) == first_binds, f"{how}, start {start}: {binds(mock)}")
            # As it ends: both keys given up, then the process goes.
            for id_, _, _ in keys:
                driver.ask(f"unregister {id_}", f"unregistered {id_}")
            driver.stop()
            check(binds(mock, len(first_binds)) == first_binds,
                  f"{how}: bound at the exit of start {start}: {binds(mock)}")
        mock.stop()


# Answers no portal should give, each with what the driver is asked, the
# start of its answer and, for the second identical request, the start of
# the answer a sound portal gives. BindShortcuts is asked only by a desktop
# that binds there alone (the mock's --shortcuts bind-on-request); the other
# rows run on one that binds at CreateSession.
REGISTER_F8 = (f"register 1 0 {VK_F8}", "register 1 not-available", "register 1 registered F8")
MALFORMED_ANSWERS = [
    # (method, where the shape goes, D-Bus type, request, refusal, success[, how the mock binds])
    ("RemoteDesktop.CreateSession", "results", "a(ss)", "start", "refused ", "started"),
    ("RemoteDesktop.CreateSession", "results", "a{ss}", "start", "refused ", "started"),
    ("RemoteDesktop.CreateSession", "results", "a{iv}", "start", "refused ", "started"),
    ("RemoteDesktop.CreateSession", "results", "a(s)", "start", "refused ", "started"),
    ("RemoteDesktop.Start", "results", "a{iv}", "start", "refused ", "started"),
    ("GlobalShortcuts.CreateSession", "results", "a(s)", *REGISTER_F8),
    ("GlobalShortcuts.ListShortcuts", "shortcuts", "a(ss)", *REGISTER_F8),
    ("GlobalShortcuts.ListShortcuts", "shortcuts", "a(ia{sv})", *REGISTER_F8),
    ("GlobalShortcuts.ListShortcuts", "shortcuts", "a(s)", *REGISTER_F8),
    ("GlobalShortcuts.BindShortcuts", "results", "a(s)", *REGISTER_F8, "bind-on-request"),
    ("GlobalShortcuts.BindShortcuts", "shortcuts", "a(ss)", *REGISTER_F8, "bind-on-request"),
    ("GlobalShortcuts.BindShortcuts", "shortcuts", "a(ia{sv})", *REGISTER_F8, "bind-on-request"),
]


def answers_of_the_wrong_shape_are_refusals(env, driver_path, spawn):
    """Each malformed answer is the desktop's failure, reported like a "no";
    the service lives on, and the same request answered soundly succeeds."""
    failures = []
    for method, where, shape, request, refusal, success, *style in MALFORMED_ANSWERS:
        row = f"{method} {where} {shape}"
        binding = style[0] if style else "bind-at-create"
        mock = spawn(f"mock portal ({row})", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "allow",
                                              "--shortcuts", binding], stdin=True)
        driver = None
        try:
            mock.wait_line("ready", 10)
            driver = spawn(f"portal driver ({row})", [driver_path], stdin=True)
            mock.ask(f"malformed {method} {where} {shape}", f"malformed {method}")
            answer = driver.ask(request, "", timeout=20)
            check(answer.startswith(refusal), f"answered {answer!r}")
            if method.startswith("RemoteDesktop."):
                check(shape in answer and method.split(".")[1] in answer, f"the refusal does not say why: {answer!r}")
            wait_for(lambda: any(line.startswith("got ") and line.endswith(" " + method.split(".")[1])
                                 for line in mock.output()), 5, f"the mock's word that {method} was asked")
            answer = driver.ask(request, "", timeout=20)
            check(answer.startswith(success), f"the sound answer after it gave {answer!r}")
        except TestFailure as failure:
            failures.append(f"{row}: {failure}")
        if driver:
            driver.stop()
        mock.stop()
    check(not failures, "\n  " + "\n  ".join(failures))


def signals_from_another_bus_client_are_ignored(env, driver_path, spawn):
    """Only the portal speaks for the desktop: another client's Response,
    Closed or Activated, broadcast or sent to the tool alone, changes
    nothing; the portal's own still count."""
    mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "allow",
                                 "--shortcuts", "bind-at-create"], stdin=True)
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


def each_desktops_signals_for_one_held_key_count_as_one_press(env, driver_path, spawn):
    """The desktops tell of one held key in their own ways: KDE Plasma 6
    once, KWin 5.27 again and again while it is held, GNOME 48 once at the
    press and again at the release; each is one press, and two presses are
    two."""
    patterns = [("KDE Plasma 6", "A,D", 1), ("KWin 5.27, held", "A,A,A,A,D", 1),
                ("GNOME 48", "A,A,D", 1), ("two presses", "A,D,A,D", 2), ("GNOME 48, two presses", "A,A,D,A,A,D", 2)]
    mock = start_mock(spawn, "allow", "--shortcuts", "bind-on-request")
    driver = spawn("portal driver", [driver_path], stdin=True)
    answer = driver.ask(f"register 1 0 {VK_F8}", "register 1", timeout=20)
    check(answer == "register 1 registered F8", f"register: {answer}")
    failures = []
    for desktop, signals, presses in patterns:
        mark = len(driver.output())
        mock.ask(f"signals {F8_SHORTCUT} {signals}", "signalled")
        time.sleep(0.5)
        got = sum(1 for line in driver.output()[mark:] if line.startswith("pressed 1"))
        if got != presses:
            failures.append(f"{desktop} ({signals}): {got} presses, expected {presses}")
    check(not failures, "\n  " + "\n  ".join(failures))


def a_second_start_ends_before_it_asks_the_desktop_anything(env, driver_path, spawn):
    """On a Wayland session (GNOME asks the user about each click session) a
    second start raises the running copy and ends without a call to the
    portal."""
    check(PROGRAM, "--program is needed")
    # Both portals, as on a desktop that offers hot keys through one.
    mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "allow",
                                 "--shortcuts", "bind-at-create"], stdin=True)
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


def the_program_names_itself_to_the_portals_before_anything_else(env, driver_path, spawn):
    """On GNOME, where the portal offers the host registry, the program's
    first portal call registers the id of the desktop entry the package
    installs (GNOME's global shortcuts refuse a caller without one); the
    registry takes it only before any other call of the connection."""
    check(PROGRAM, "--program is needed")
    mock = spawn("mock portal", ["/usr/bin/python3", os.path.join(HERE, "mock_portal.py"), "allow",
                                 "--shortcuts", "bind-on-request", "--registry"], stdin=True)
    mock.wait_line("ready", 10)
    work = tempfile.mkdtemp(prefix="pulsator-app-id-")
    program_process = None
    try:
        runtime = os.path.join(work, "runtime")
        home = os.path.join(work, "home")
        os.makedirs(runtime, mode=0o700)
        os.makedirs(home)
        program = os.path.join(work, "pulsator")
        shutil.copy2(PROGRAM, program)
        with open(os.path.join(work, "pulsator.ini"), "w") as f:
            f.write("[Settings]\nDisabledLeft=0\nDisabledRight=1\nBeep=0\nButtonNr=89\n")
        program_env = dict(env, XDG_SESSION_TYPE="wayland", QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime,
                           HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CURRENT_DESKTOP="GNOME")
        program_process = spawn("program", [program], process_env=program_env)
        wait_for(lambda: any(line.startswith("shortcuts BindShortcuts") for line in mock.output()), 30,
                 "the program's hot key bound")
        lines = mock.output()
        check("register example.pulsator.Pulsator" in lines, f"no registration of the app id: {lines}")
        first = [line for line in lines if line.startswith("got ")][0]
        check(first.endswith(" Register"), f"the program's first portal call: {first!r}")
        check(not any(line.startswith("register refused") for line in lines), f"a registration refused: {lines}")
    finally:
        if program_process:
            program_process.stop()
        remove_tree(work)


CASES = {f.__name__: f for f in (
    the_desktops_permission_is_kept_and_handed_back_at_the_next_start,
    a_refused_token_falls_back_to_asking_the_user,
    the_token_is_never_written_through_a_link,
    a_portal_without_persistence_is_asked_as_before,
    bind_shortcuts_is_asked_only_for_what_the_desktop_lists_unbound,
    every_tick_reaches_a_slow_portal_in_order_without_waiting,
    a_stop_drops_the_clicks_a_slow_portal_has_not_taken,
    a_refused_session_says_so_and_clicks_nothing,
    a_refused_session_can_be_asked_for_again,
    a_session_the_desktop_ends_is_reported_once_and_clicks_stop,
    a_portal_that_goes_away_is_reported,
    closing_releases_before_the_session_closes,
    answers_of_the_wrong_shape_are_refusals,
    signals_from_another_bus_client_are_ignored,
    a_second_start_ends_before_it_asks_the_desktop_anything,
    the_program_names_itself_to_the_portals_before_anything_else,
    each_desktops_signals_for_one_held_key_count_as_one_press,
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
        # The restore token's folder, the case's own.
        env["XDG_STATE_HOME"] = os.path.join(work, "state")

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
