#!/usr/bin/env python3
"""End-to-end tests of the Linux desktop program under a private Xvfb.

    e2e.py --program build/.../pulsator --probe build/.../x11_probe CASE
"""
import argparse
import os
import shutil
import stat
import subprocess
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "x11"))
from harness import BellProbe, ClickProbe, LineReader, Session, Skip, TestFailure, check, run_case, wait_for  # noqa: E402

F8, F9, Y = 89, 90, 62  # rows of the key table
CTRL = 2  # modifier flags

# Points in the main window's client area (pixels), from its layout.
ENABLE_LEFT = (170, 66)
LEFT_HOTKEY_LABEL = (210, 112)
SAVE_BUTTON = (300, 316)
PLAY_SOUND = (20, 304)
HEADING = (300, 20)


def settings(**values):
    base = {"DisabledLeft": 1, "DisabledRight": 1, "Beep": 0}
    base.update(values)
    return base


def wait_quiet(probe, seconds=0.6):
    """Waits until no click has come for `seconds`; returns the events then."""
    before = None
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        now = probe.events()
        if now == before:
            return now
        before = now
        time.sleep(seconds)
    raise TestFailure("the clicking never stopped")


def check_click_order(events, hold, button):
    """Normal mode: press/release pairs. Hold mode: press, then release+press
    per tick, and the one release of the stop. Either way it alternates,
    starts with a press and ends with the button up."""
    kinds = [e[0] for e in events]
    check(kinds, f"no clicks of button {button}")
    check(kinds[0] == "press", f"button {button}: first event {kinds[0]}")
    check(kinds[-1] == "release", f"button {button} left down after the stop")
    for a, b in zip(kinds, kinds[1:]):
        check(a != b, f"button {button}: two {a} events in a row")
    # Normal mode: a press and its release come in one tick. Hold mode:
    # between ticks the button is down, and a release is followed by a press
    # in the same tick. Events of one tick are closer together than ticks
    # are; no fixed bound, since on a busy machine the X server may stamp two
    # events of one tick some milliseconds apart.
    times = [t for _, _, t in events]
    gaps = [b - a for a, b in zip(times, times[1:])]
    same_tick, between_ticks = (gaps[1::2], gaps[0::2]) if hold else (gaps[0::2], gaps[1::2])
    check(same_tick and between_ticks, f"button {button}: too few clicks to tell the ticks apart")
    mode = "hold" if hold else "normal"
    what = "a release and the next press" if hold else "a press and its release"
    check(statistics.median(same_tick) < statistics.median(between_ticks),
          f"{mode} mode: {what} {statistics.median(same_tick)} ms apart, not within a tick "
          f"(ticks {statistics.median(between_ticks)} ms apart)")


def median_press_gap(probe, button):
    times = [t for _, _, t in probe.presses(button)]
    gaps = [b - a for a, b in zip(times, times[1:])]
    return statistics.median(gaps) if gaps else None


# --- cases ---------------------------------------------------------------------------------

def case_left_clicks(s):
    """F8 starts the left channel while another client has the focus; F8 stops it."""
    s.write_settings(settings(DisabledLeft=0, ButtonNr=F8, IntervalLeft=50, LeftButtonHold=0))
    s.start_program()
    main = s.main_window()
    check(s.title(main) == "Pulsator 1.04", f"title at start: {s.title(main)!r}")
    probe = ClickProbe(s)
    s.move_pointer(*probe.center)
    check(s.focused_window() == probe.window, "the probe does not have the focus")

    s.key("F8")
    wait_for(lambda: len(probe.presses(1)) >= 12, 10, "a dozen left clicks")
    check(s.title(main) == "[F8] AutoFire: ON! Pulsator 1.04", f"running title: {s.title(main)!r}")
    s.key("F8")
    events = wait_quiet(probe)
    check(s.title(main) == "Pulsator 1.04 (Stopped)", f"stopped title: {s.title(main)!r}")
    check(not probe.events(3), "right button clicked")
    check_click_order(probe.events(1), hold=False, button=1)
    gap = median_press_gap(probe, 1)
    check(30 <= gap <= 120, f"clicks every {gap} ms with an interval of 50 ms")
    time.sleep(0.5)
    check(probe.events() == events, "clicks after the stop")
    check(s.buttons_down() == 0, "a button is still down")


def case_right_hold(s):
    """Hold mode on the right button: down between ticks, one release at the stop."""
    s.write_settings(settings(DisabledRight=0, RightButtonNr=F9, IntervalRight=100, RightButtonHold=1))
    s.start_program()
    s.main_window()
    probe = ClickProbe(s)
    s.move_pointer(*probe.center)
    s.key("F9")
    wait_for(lambda: len(probe.presses(3)) >= 5, 10, "five right presses")
    check(s.buttons_down() != 0, "the right button is not held between ticks")
    s.key("F9")
    wait_quiet(probe)
    check(not probe.events(1), "left button clicked")
    check_click_order(probe.events(3), hold=True, button=3)
    check(s.buttons_down() == 0, "a button is still down after the stop")


def case_held_button_takes_left_clicks(s):
    """While hold mode keeps the right button down, X gives every other press
    of the pointer to the window where the held press went down (the server's
    implicit grab), and inside the tool's window Qt gives it to the widget
    there: a left click on "Play sound" never reaches the box. The hot key
    still stops the channel, which lets the button go, and the click works."""
    s.write_settings(settings(DisabledRight=0, RightButtonNr=F9, IntervalRight=10000, RightButtonHold=1))
    s.start_program()
    main = s.main_window()
    x0, y0 = s.geometry(main)
    probe = ClickProbe(s)

    def saved_sound_after(click_while_held, where):
        s.move_pointer(*where)
        s.key("F9")
        wait_for(lambda: s.buttons_down() != 0, 5, "the right button held")
        if click_while_held:
            s.click_at(x0 + PLAY_SOUND[0], y0 + PLAY_SOUND[1])
            time.sleep(0.3)
        s.key("F9")
        wait_for(lambda: s.buttons_down() == 0, 5, "the right button let go")
        if not click_while_held:
            s.click_at(x0 + PLAY_SOUND[0], y0 + PLAY_SOUND[1])
        # Save shows only after a change; a click where it would be saves then.
        s.click_at(x0 + SAVE_BUTTON[0], y0 + SAVE_BUTTON[1])
        time.sleep(0.5)
        return s.read_settings().get("Beep")

    # Held over another window (a game): that window gets the left click.
    check(saved_sound_after(True, probe.center) == "0", "Play sound changed by a click while held elsewhere")
    check(probe.presses(1), "the window holding the right button did not get the left click")
    # Held over the tool's own window, away from the box.
    check(saved_sound_after(True, (x0 + HEADING[0], y0 + HEADING[1])) == "0",
          "Play sound changed by a click while held over the window")
    # Stopped by the hot key, the button is up and the click reaches the box.
    check(saved_sound_after(False, probe.center) == "1", "Play sound unchanged by a click after the stop")


def end_while_holding(s, how):
    s.write_settings(settings(DisabledRight=0, RightButtonNr=F9, IntervalRight=100, RightButtonHold=1))
    program = s.start_program()
    main = s.main_window()
    probe = ClickProbe(s)
    s.move_pointer(*probe.center)
    s.key("F9")
    wait_for(lambda: len(probe.presses(3)) >= 3, 10, "right presses")
    if how == "close":
        s.run([s.probe_exe, "close", str(main)])
    else:
        s.focus(main)
        s.key("alt+e")
    wait_for(lambda: program.poll() is not None, 10, "the program to end")
    check(program.returncode == 0, f"exit code {program.returncode}")
    events = wait_quiet(probe)
    check(events[-1][0] == "release", "the held button was not released at the end")
    check(s.buttons_down() == 0, "a button is still down after the end")


def case_close_releases(s):
    """Closing the window ends the program and leaves no button down."""
    end_while_holding(s, "close")


def case_exit_releases(s):
    """The Exit button (Alt+E) ends the program and leaves no button down."""
    end_while_holding(s, "exit")


def case_second_instance(s):
    """A second start raises the first copy's window and ends, touching nothing."""
    s.write_settings(settings(DisabledLeft=0, ButtonNr=F8, IntervalLeft=50, LeftButtonHold=0))
    s.start_program()
    main = s.main_window()
    time.sleep(0.3)
    with open(s.ini, "rb") as f:
        before = f.read()
    stamp = os.stat(s.ini).st_mtime_ns
    probe = ClickProbe(s, 0, 0, 1024, 768)  # covers the main window
    order = s.stacking()
    check(order.index(probe.window) > order.index(main), "the probe is not above the window")

    second = s.start_program()
    wait_for(lambda: second.poll() is not None, 15, "the second copy to end")
    check(second.returncode == 0, f"second copy exit code {second.returncode}")
    wait_for(lambda: s.stacking().index(main) > s.stacking().index(probe.window), 5,
             "the first window to come to the front")
    check(len(s.find_windows(r"^Pulsator 1\.04$")) == 1, "more than one main window")
    with open(s.ini, "rb") as f:
        check(f.read() == before, "the second copy changed the settings file")
    check(os.stat(s.ini).st_mtime_ns == stamp, "the second copy wrote the settings file")

    # The first copy still owns its hot key.
    s.move_pointer(20, 20)
    s.key("F8")
    wait_for(lambda: len(probe.presses(1)) >= 3, 10, "clicks from the first copy")
    s.key("F8")
    wait_quiet(probe)


def case_second_instance_under_window_manager(s):
    """Under a window manager that prevents focus stealing (openbox), a second
    start brings the first copy to the front although the user has been
    working in another window since: started from a shell (a fresh time
    stamp) and started by a launcher with startup notification (the launch's
    time stamp, and the launcher's notification ended)."""
    check(shutil.which("openbox"), "openbox is not installed (scripts/install_deps.sh installs it)")
    s.spawn(["openbox", "--sm-disable"])
    wait_for(lambda: "window id #" in s.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"])[1], 10,
             "the window manager")
    s.write_settings(settings())
    s.start_program()
    main = s.main_window()
    wait_for(lambda: s.active_window() == main, 10, "the window to be active at start")
    other = ClickProbe(s, 700, 500, 200, 150)
    startup = s.probe("startup")[1]
    requests = s.probe("activations")[1]

    for launch in ("shell", "launcher"):
        # The user clicks the first window, then works in another one.
        x0, y0 = s.geometry(main)
        s.click_at(x0 + 10, y0 + 5)
        wait_for(lambda: s.active_window() == main, 10, f"{launch}: the first window active")
        s.click_at(*other.center)
        wait_for(lambda: s.active_window() == other.window, 10, f"{launch}: the other window active")
        launched = s.server_time()
        if launch == "launcher":
            launch_id = f"e2e-launcher/pulsator/1-0-host_TIME{launched}"
            s.env["DESKTOP_STARTUP_ID"] = launch_id
        asked = len(requests.snapshot())
        second = s.start_program()
        s.env.pop("DESKTOP_STARTUP_ID", None)
        wait_for(lambda: second.poll() is not None, 15, f"{launch}: the second copy to end")
        check(second.returncode == 0, f"{launch}: second copy exit code {second.returncode}")
        wait_for(lambda: s.active_window() == main, 10, f"{launch}: the first copy to come to the front")
        check(len(s.find_windows(r"^Pulsator 1\.04$")) == 1, "more than one main window")
        # Asked as an application, with the launch's time stamp (a launcher's,
        # or one taken by the second copy): never one from before the launch.
        asks = [l.split() for l in requests.snapshot()[asked:]]
        check(asks, f"{launch}: no activation request")
        for _, window, source, stamp in asks:
            check(int(window) == main and source == "1", f"{launch}: request {window} {source}")
            check(int(stamp) == launched if launch == "launcher" else int(stamp) >= launched,
                  f"{launch}: time stamp {stamp}, launched at {launched}")
    wait_for(lambda: f"startup remove: ID={launch_id}" in startup.snapshot(), 10,
             "the launcher's startup notification to end")


def case_instance_folder_without_runtime_dir(s):
    """Without $XDG_RUNTIME_DIR the lock and the socket live in a folder of
    ours in the temporary folder, made for our user alone; one planted there
    by another user is not used: the program starts all the same and says why."""
    check(shutil.which("setpriv"), "setpriv is not installed (package util-linux)")
    if os.geteuid() == 65534:
        raise Skip("this is the other user")
    tmp = tempfile.mkdtemp(prefix="pulsator-e2e-tmp-")  # the other user must reach it
    os.chmod(tmp, 0o1777)  # as /tmp
    try:
        instance_folder_cases(s, tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def instance_folder_cases(s, tmp):
    s.env.pop("XDG_RUNTIME_DIR")
    s.env["TMPDIR"] = tmp
    folder = os.path.join(tmp, f"pulsator-{os.getuid()}")
    s.write_settings(settings())

    first = s.start_program()
    main = s.main_window()
    info = os.lstat(folder)
    check(info.st_uid == os.getuid() and (info.st_mode & 0o7777) == 0o700,
          f"folder made with mode {info.st_mode & 0o7777:o}, owner {info.st_uid}")
    second = s.start_program()
    wait_for(lambda: second.poll() is not None, 15, "the second copy to end")
    check(second.returncode == 0, f"second copy exit code {second.returncode}")
    s.run([s.probe_exe, "close", str(main)])
    wait_for(lambda: first.poll() is not None, 10, "the first copy to end")
    shutil.rmtree(folder)

    # Another user gets there first.
    code = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                           "mkdir", "-m", "0700", folder]).returncode
    check(code == 0, "the other user could not make the folder")
    program = s.start_program()
    s.main_window()
    check(program.poll() is None, "the program ended")
    check(os.listdir(folder) == [], f"the program used the planted folder: {os.listdir(folder)}")
    log = os.path.join(s.dir, f"stderr-{len(s._procs) - 1}.log")
    wait_for(lambda: "belongs to another user" in open(log).read(), 5, "the reason on stderr")


def case_hotkey_taken(s):
    """A hot key held by another client gives the registration error."""
    s.probe("grab", "F8")
    s.write_settings(settings(DisabledLeft=0, ButtonNr=F8, IntervalLeft=50))
    s.start_program()
    box = wait_for(lambda: s.find_window(r"^Pulsator Autofire$"), 15, "the registration error box")
    check(s.find_window(r"^Pulsator 1\.04$") is None, "the window showed before the load ended")
    s.focus(box)
    s.key("Return")
    main = s.main_window()
    check(s.find_window(r"^Pulsator Autofire$") is None, "the error box is still up")
    probe = ClickProbe(s)
    s.move_pointer(*probe.center)
    s.key("F8")
    time.sleep(1.0)
    check(not probe.events(), "clicks although the hot key belongs to another client")
    check(s.title(main) == "Pulsator 1.04", f"title changed: {s.title(main)!r}")


def case_hotkey_with_windows_key(s):
    """A hand-edited Windows-key modifier (8) is Super: Super+F8 toggles the
    channel, and the bare F8 stays with the other programs."""
    s.write_settings(settings(DisabledLeft=0, ButtonNr=F8, IntervalLeft=50, LeftButtonHold=0,
                              LeftButtonSpecialKey=8, LeftButtonSpecialKeyDesc="Win + "))
    s.start_program()
    main = s.main_window()
    check(s.find_window(r"^Pulsator Autofire$") is None, "a registration error box")
    probe = ClickProbe(s)
    s.move_pointer(*probe.center)
    s.key("F8")
    time.sleep(1.0)
    check(not probe.events(), "the bare F8 started the channel")
    s.key("super+F8")
    wait_for(lambda: len(probe.presses(1)) >= 5, 10, "clicks after Super+F8")
    # The description's trailing blank does not survive the file.
    check(s.title(main) == "[Win +F8] AutoFire: ON! Pulsator 1.04", f"title: {s.title(main)!r}")
    s.key("super+F8")
    wait_quiet(probe)
    check(s.buttons_down() == 0, "a button is still down")


def case_settings_pipe(s):
    """A pipe named like the settings file neither stalls the start nor is
    written: a message says the settings could not be read, and the window
    comes up on the defaults."""
    if os.path.lexists(s.ini):
        os.remove(s.ini)
    os.mkfifo(s.ini)
    s.start_program()
    box = wait_for(lambda: s.find_window(r"^Pulsator Autofire$"), 15,
                   "the message that the settings could not be read")
    s.focus(box)
    s.key("Return")
    s.main_window()
    check(stat.S_ISFIFO(os.lstat(s.ini).st_mode), "the pipe was replaced")


def case_bell(s):
    """A start rings the bell four times with "Play sound"; a stop of the left
    channel once more. Without sound only the stop rings."""
    for beep, after_start, after_stop in ((1, 4, 5), (0, 0, 1)):
        bells = BellProbe(s)
        s.write_settings(settings(DisabledLeft=0, ButtonNr=F8, IntervalLeft=200, Beep=beep))
        program = s.start_program()
        main = s.main_window()
        probe = ClickProbe(s)
        s.move_pointer(*probe.center)
        s.key("F8")
        time.sleep(2.5)  # the feedback sequence lasts 1.75 s
        check(bells.count() == after_start, f"Beep={beep}: {bells.count()} bells after the start")
        s.key("F8")
        wait_for(lambda: bells.count() >= after_stop, 5, "the stop's bell")
        time.sleep(0.3)
        check(bells.count() == after_stop, f"Beep={beep}: {bells.count()} bells after the stop")
        s.run([s.probe_exe, "close", str(main)])
        wait_for(lambda: program.poll() is not None, 10, "the program to end")
        for proc in (bells.proc, probe.proc):
            proc.terminate()
            proc.wait(timeout=5)


def case_save_and_capture(s):
    """First start writes the defaults; enabling the left channel, choosing F8
    by pressing it and Save write the file and arm the new hot key."""
    program = s.start_program()
    main = s.main_window()
    wait_for(lambda: os.path.exists(s.ini) and "DisabledLeft" in s.read_settings(), 5,
             "the settings file")
    first = s.read_settings()
    check(first.get("DisabledLeft") == "1" and first.get("ButtonNr") == "9" and
          first.get("IntervalLeft") == "200", f"defaults written: {first}")
    check("LeftButtonSpecialKeyDesc" not in first, "a description key before any Save")

    x0, y0 = s.geometry(main)
    s.focus(main)
    s.click_at(x0 + ENABLE_LEFT[0], y0 + ENABLE_LEFT[1])
    s.click_at(x0 + LEFT_HOTKEY_LABEL[0], y0 + LEFT_HOTKEY_LABEL[1])
    time.sleep(0.3)
    s.key("F8")
    time.sleep(0.3)
    check(s.read_settings() == first, "the file changed before Save")
    s.click_at(x0 + SAVE_BUTTON[0], y0 + SAVE_BUTTON[1])
    wait_for(lambda: s.read_settings().get("ButtonNr") == str(F8), 5, "ButtonNr=89 saved")
    saved = s.read_settings()
    check(saved["DisabledLeft"] == "0", f"DisabledLeft after Save: {saved['DisabledLeft']}")
    check(saved.get("LeftButtonSpecialKey") == "0", f"modifiers saved: {saved}")

    probe = ClickProbe(s)
    s.move_pointer(*probe.center)
    s.key("F8")
    wait_for(lambda: len(probe.presses(1)) >= 3, 10, "clicks after Save")
    check(s.title(main) == "[F8] AutoFire: ON! Pulsator 1.04", f"title: {s.title(main)!r}")
    s.key("F8")
    wait_quiet(probe)
    check_click_order(probe.events(1), hold=True, button=1)  # the default is hold mode
    s.focus(main)
    s.key("alt+e")
    wait_for(lambda: program.poll() is not None, 10, "Exit to end the program")
    check(s.buttons_down() == 0, "a button is still down after Exit")


def case_held_hotkey(s):
    """A hot key held down (auto-repeat) toggles its channel once."""
    bells = BellProbe(s)
    s.write_settings(settings(DisabledLeft=0, ButtonNr=F8, IntervalLeft=50, LeftButtonHold=0))
    s.start_program()
    main = s.main_window()
    probe = ClickProbe(s)
    s.move_pointer(*probe.center)
    s.run(["xdotool", "keydown", "F8"])
    time.sleep(1.5)  # long past the keyboard's repeat delay
    s.run(["xdotool", "keyup", "F8"])
    time.sleep(0.3)
    count = len(probe.presses(1))
    wait_for(lambda: len(probe.presses(1)) >= count + 5, 5, "clicking after the key came up")
    # A stop of the left channel always rings: none rang, so none happened.
    check(bells.count() == 0, f"{bells.count()} stops while the key was held")
    check(s.title(main) == "[F8] AutoFire: ON! Pulsator 1.04", f"title: {s.title(main)!r}")
    s.key("F8")
    wait_quiet(probe)
    wait_for(lambda: bells.count() == 1, 5, "the stop's bell")


def two_hot_keys(s):
    """Left on F8, right on Ctrl+F9, both clicking every 50 ms; a probe under
    the pointer, a bell counter (a left stop always rings, a start without
    sound does not)."""
    s.write_settings(settings(DisabledLeft=0, ButtonNr=F8, IntervalLeft=50, LeftButtonHold=0,
                              DisabledRight=0, RightButtonNr=F9, IntervalRight=50, RightButtonHold=0,
                              RightButtonSpecialKey=CTRL, RightButtonSpecialKeyDesc="CTRL + "))
    bells = BellProbe(s)
    s.start_program()
    main = s.main_window()
    probe = ClickProbe(s)
    s.move_pointer(*probe.center)
    return main, probe, bells


def toggle(s, main, probe, keys, button, running, mark=None, press=None):
    """Presses `keys` and waits for the channel of `button` to click or to
    fall quiet; the title (its hot key in brackets) then tells whether that
    channel runs."""
    before = len(probe.presses(button))
    (press or s.key)(keys)
    if running:
        wait_for(lambda: len(probe.presses(button)) >= before + 3, 10, f"clicks after {keys}")
    else:
        wait_quiet(probe)
    mark = mark or ("[F8]" if button == 1 else "F9]")
    title = s.title(main)
    check((mark in title) == running, f"after {keys}: title {title!r}")


def case_each_press_toggles_once(s):
    """Without and with another client grabbing the keyboard, every press of a
    hot key toggles its channel exactly once: four quick presses end stopped
    after two stops."""
    main, probe, bells = two_hot_keys(s)
    for grabbed in (False, True):
        if grabbed:
            game, game_keys, _ = s.probe("grabkeyboard")
        stops = bells.count()
        s.key("F8", "F8", "F8", "F8")
        wait_for(lambda: bells.count() >= stops + 2, 10, "two stops of the left channel")
        wait_quiet(probe)
        check(bells.count() == stops + 2, f"grab {grabbed}: {bells.count() - stops} left stops for 4 presses")
        check(s.title(main) == "Pulsator 1.04 (Stopped)", f"grab {grabbed}: title {s.title(main)!r}")
        before = len(probe.presses(3))
        s.key("ctrl+F9", "ctrl+F9", "ctrl+F9")
        wait_for(lambda: len(probe.presses(3)) >= before + 3, 10, "the right channel running")
        toggle(s, main, probe, "ctrl+F9", 3, running=False)
    check(s.buttons_down() == 0, "a button is still down")
    f8 = [l for l in game_keys.snapshot() if l.startswith("key 74 ")]
    check(len(f8) >= 4, f"the grabbing client saw {len(f8)} presses of F8")
    game.terminate()


def case_hotkeys_under_keyboard_grab(s):
    """While another client holds an active keyboard grab (a full-screen game),
    F8 and Ctrl+F9 start and stop their channels; a key held down, a key-down
    sent again, or a hot key with the wrong modifiers does not toggle; the
    game sees the keys as well."""
    main, probe, bells = two_hot_keys(s)
    game, game_keys, _ = s.probe("grabkeyboard")
    toggle(s, main, probe, "F8", 1, running=True)
    toggle(s, main, probe, "F8", 1, running=False)
    toggle(s, main, probe, "ctrl+F9", 3, running=True)
    toggle(s, main, probe, "ctrl+F9", 3, running=False)
    # A wrong press before each right one: had it toggled, the right one
    # would undo it.
    for wrong in ("F9", "shift+ctrl+F9", "alt+F9", "ctrl+F8"):
        s.key(wrong)
        toggle(s, main, probe, "ctrl+F9", 3, running=True)
        toggle(s, main, probe, "ctrl+F9", 3, running=False)

    # Held past the repeat delay: the game gets the repeats, we toggle once.
    repeats_before = len(game_keys.snapshot())
    s.run(["xdotool", "keydown", "F8"])
    time.sleep(1.5)  # long past the keyboard's repeat delay
    s.run(["xdotool", "keyup", "F8"])
    check(len(game_keys.snapshot()) - repeats_before >= 5, "the key did not repeat")
    wait_for(lambda: "[F8]" in s.title(main), 10, "the left channel running")
    toggle(s, main, probe, "F8", 1, running=False)
    # Key-downs sent again while the key is down.
    s.run(["xdotool", "keydown", "F8", "keydown", "F8", "keydown", "F8", "keyup", "F8"])
    wait_for(lambda: "[F8]" in s.title(main), 10, "the left channel running")
    toggle(s, main, probe, "F8", 1, running=False)
    wait_for(lambda: bells.count() >= 3, 5, "the stops' bells")
    time.sleep(0.3)
    check(bells.count() == 3, f"{bells.count()} left stops, 3 expected")
    check(s.buttons_down() == 0, "a button is still down")
    f8 = [l for l in game_keys.snapshot() if l.startswith("key 74 ")]
    check(len(f8) >= 8, f"the game saw only {len(f8)} presses of F8")


def case_hotkey_follows_layout(s):
    """The hot key "Y" is the key that types y in the current layout: after a
    change to German, or a switch to a German layout group, the key that
    typed z."""
    s.write_settings(settings(DisabledLeft=0, ButtonNr=Y, IntervalLeft=50, LeftButtonHold=0))
    s.start_program()
    main = s.main_window()
    probe = ClickProbe(s)
    s.move_pointer(*probe.center)
    y_key, z_key = 29, 52  # the keys that type y and z in the US layout
    steps = (("setxkbmap", "-layout", "us"), y_key), (("setxkbmap", "-layout", "de"), z_key), \
            (("setxkbmap", "-layout", "us,de"), y_key), ((s.probe_exe, "group", "1"), z_key), \
            ((s.probe_exe, "group", "0"), y_key)
    def tap(code):  # xdotool would switch to the first group for the key
        check(s.run([s.probe_exe, "tap", str(code)])[0] == 0, f"tap {code} failed")

    for command, key in steps:
        code, _ = s.run(list(command))
        check(code == 0, f"{command} failed")
        other = z_key if key == y_key else y_key
        # The other key first: had it started the channel, the right one stops it.
        tap(other)
        try:
            toggle(s, main, probe, key, 1, running=True, mark="[Y]", press=tap)
            toggle(s, main, probe, key, 1, running=False, mark="[Y]", press=tap)
        except TestFailure as failure:
            raise TestFailure(f"after {' '.join(command[-2:])}: {failure}")


def case_swapped_buttons(s):
    """With the buttons swapped for left-handed use, the left channel presses
    the physical left button, which the server then reports as button 3."""
    s.write_settings(settings(DisabledLeft=0, ButtonNr=F8, IntervalLeft=50, LeftButtonHold=0))
    s.start_program()
    main = s.main_window()
    probe = ClickProbe(s)
    s.move_pointer(*probe.center)
    code, _ = s.run([s.probe_exe, "swapbuttons"])
    check(code == 0, "the button map was refused")
    before = len(probe.presses(3))
    s.key("F8")
    wait_for(lambda: len(probe.presses(3)) >= before + 3, 10, "clicks reported as button 3")
    s.key("F8")
    wait_quiet(probe)
    check(not probe.presses(1), "a click reported as button 1")
    check(s.buttons_down() == 0, "a button is still down")


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, width, height, _, pixels = data.split(maxsplit=4)
    check(magic == b"P6", "not a PPM picture")
    width, height = int(width), int(height)
    return width, height, pixels


def luminance(rgb):
    def channel(v):
        v /= 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = rgb
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)))
    return (lb + 0.05) / (la + 0.05)


def case_high_contrast(s):
    """When the desktop asks for high contrast (a GTK high-contrast theme, by
    $GTK_THEME or the settings manager), the window takes the system's colours
    instead of the design's: the check box caption (black in the design) reads
    on the background, the stopped hot key stays red."""
    cases = (  # how it is asked, the background expected
        ({}, None, (0xF0, 0xF0, 0xF0)),
        ({"GTK_THEME": "HighContrastInverse"}, None, (0, 0, 0)),
        ({"GTK_THEME": "HighContrast"}, None, (255, 255, 255)),
        ({}, "HighContrastInverse", (0, 0, 0)),
    )
    s.write_settings(settings(DisabledLeft=0, ButtonNr=F8))
    for env, xsettings_theme, background in cases:
        what = env or xsettings_theme or "no request"
        manager = s.probe("xsettings", xsettings_theme)[0] if xsettings_theme else None
        s.env.update(env)
        program = s.start_program()
        main = s.main_window()
        time.sleep(0.5)  # painted
        shot = os.path.join(s.dir, "shot.ppm")
        check(s.run([s.probe_exe, "shot", str(main), shot])[0] == 0, "no screenshot")
        width, _, pixels = read_ppm(shot)

        def at(x, y):
            i = 3 * (y * width + x)
            return tuple(pixels[i:i + 3])

        def region(x0, y0, x1, y1):
            return [at(x, y) for y in range(y0, y1) for x in range(x0, x1)]

        check(at(300, 335) == background, f"{what}: window background {at(300, 335)}")
        caption = region(ENABLE_LEFT[0] + 10, ENABLE_LEFT[1] - 6, ENABLE_LEFT[0] + 200, ENABLE_LEFT[1] + 6)
        back = at(ENABLE_LEFT[0] + 220, ENABLE_LEFT[1])
        check(max(contrast(p, back) for p in caption) >= 7,
              f"{what}: the check box caption does not read on {back}")
        label = region(LEFT_HOTKEY_LABEL[0] - 30, LEFT_HOTKEY_LABEL[1] - 12, LEFT_HOTKEY_LABEL[0], LEFT_HOTKEY_LABEL[1] + 8)
        check(any(r > 200 and g < 60 and b < 60 for r, g, b in label), f"{what}: the stopped hot key is not red")
        s.run([s.probe_exe, "close", str(main)])
        wait_for(lambda: program.poll() is not None, 10, "the program to end")
        for key in env:
            s.env.pop(key)
        if manager:
            manager.terminate()
            manager.wait(timeout=5)


SCHED_OTHER, SCHED_RR = 0, 2


def thread_policy(pid, tid=None):
    """Scheduling policy of a thread (the main thread by default), from /proc."""
    with open(f"/proc/{pid}/task/{tid or pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[38])  # field 41 of stat; the list starts at field 3


def realtime_time_limits(pid):
    with open(f"/proc/{pid}/limits") as f:
        for line in f:
            if line.startswith("Max realtime timeout"):
                return line.split()[3:5]
    return None


def start_clicking(s, program_args=None):
    s.write_settings(settings(DisabledLeft=0, ButtonNr=F8, IntervalLeft=20))
    program = s.spawn(program_args or [s.program], cwd=s.dir)
    s.main_window()
    probe = ClickProbe(s)
    s.move_pointer(*probe.center)
    check(thread_policy(program.pid) == SCHED_OTHER, "real-time before any channel runs")
    return program, probe


def toggle_and_wait(s, probe, running):
    before = len(probe.presses(1))
    s.key("F8")
    if running:
        wait_for(lambda: len(probe.presses(1)) >= before + 5, 10, "clicks")
    else:
        wait_quiet(probe)


def case_tick_priority(s):
    """Where the process may take real-time scheduling itself, its UI thread is
    round-robin while a channel clicks and normal again once it stops."""
    if subprocess.run(["chrt", "-r", "1", "true"], stderr=subprocess.DEVNULL).returncode != 0:
        raise Skip("this user may not take real-time scheduling")
    program, probe = start_clicking(s)
    for _ in range(2):
        toggle_and_wait(s, probe, running=True)
        check(thread_policy(program.pid) == SCHED_RR, "not real-time while clicking")
        check(realtime_time_limits(program.pid) == ["100000", "200000"],
              f"real-time CPU time not capped: {realtime_time_limits(program.pid)}")
        others = [int(t) for t in os.listdir(f"/proc/{program.pid}/task") if int(t) != program.pid]
        check(all(thread_policy(program.pid, t) == SCHED_OTHER for t in others),
              "another thread became real-time")
        toggle_and_wait(s, probe, running=False)
        check(thread_policy(program.pid) == SCHED_OTHER, "still real-time after the stop")


def case_tick_priority_from_broker(s):
    """Without the right to take it, the program asks the desktop's real-time
    broker (on the system bus) for its UI thread, capping its real-time CPU time
    first; the stop returns the thread to normal without asking."""
    check(shutil.which("setpriv") and shutil.which("dbus-daemon"),
          "setpriv or dbus-daemon is not installed (scripts/install_deps.sh installs them)")
    if os.geteuid() != 0:
        raise Skip("the stand-in broker needs root to schedule another process's thread")
    bus = s.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], capture=True)
    bus_reader = LineReader(bus)
    address = wait_for(lambda: next(iter(bus_reader.snapshot()), None), 10, "the bus address")
    s.env["DBUS_SESSION_BUS_ADDRESS"] = address
    s.env["DBUS_SYSTEM_BUS_ADDRESS"] = address
    broker = s.spawn([s.broker_exe], capture=True)
    broker_reader = LineReader(broker)
    wait_for(lambda: "ready" in broker_reader.snapshot(), 10, "the broker")
    # Without CAP_SYS_NICE (and with no real-time limit) the program cannot
    # schedule itself, as for an ordinary desktop user.
    program, probe = start_clicking(s, ["setpriv", "--bounding-set", "-sys_nice", s.program])
    for round_no in (1, 2):
        toggle_and_wait(s, probe, running=True)
        grants = wait_for(lambda: [l for l in broker_reader.snapshot() if l.startswith("grant")]
                          [round_no - 1:] or None, 10, "a request to the broker")
        check(grants[0] == f"grant {program.pid} {program.pid} 1 0", f"request: {grants[0]}")
        check(thread_policy(program.pid) == SCHED_RR, "not real-time after the broker's grant")
        check(realtime_time_limits(program.pid) == ["100000", "200000"],
              f"real-time CPU time not capped: {realtime_time_limits(program.pid)}")
        toggle_and_wait(s, probe, running=False)
        check(thread_policy(program.pid) == SCHED_OTHER, "still real-time after the stop")
    check(len([l for l in broker_reader.snapshot() if l.startswith("grant")]) == 2,
          "the broker was asked more than once per start")


CASES = {name[len("case_"):]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--broker", help="the stand-in real-time broker (fake_realtimekit)")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    with Session(os.path.abspath(args.program), os.path.abspath(args.probe)) as s:
        s.broker_exe = args.broker and os.path.abspath(args.broker)
        return run_case(args.case, CASES[args.case], s)


if __name__ == "__main__":
    sys.exit(main())
