"""The portal services end to end on a private headless KWin: clicks through
the RemoteDesktop portal into a native Wayland window (and an XWayland one),
hot keys through the GlobalShortcuts portal pressed on a keyboard session.

  kwin_cases.py --driver PORTAL_DRIVER --probe WAYLAND_PROBE --x11-probe X11_PROBE [--program PULSATOR]
                [--activation-probe ACTIVATION_PROBE] CASE

Exit status: 0 passed, 1 failed, 77 when KWin cannot start on this machine.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

from kwin_session import KwinSession, check, run_case, wait_for
from probe_events import buttons, check_alternating, of_button, settled_events

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from sound_server import SoundServer, off_schedule  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
LEFT, RIGHT = 1, 3
EVDEV_F7, EVDEV_F8, EVDEV_F9, EVDEV_F12, EVDEV_LEFTSHIFT = 65, 66, 67, 88, 42
QT_KEY_F12 = 0x0100003B
EVDEV_LEFTCTRL, EVDEV_A, EVDEV_MINUS = 29, 30, 12
VK_A, VK_OEM_MINUS = 65, 189
VK_TAB, VK_F7, VK_F8, VK_F9, VK_NUMPAD0 = 9, 118, 119, 120, 96
EVDEV_NUMLOCK, EVDEV_KP0 = 69, 82
F8_ROW = 89  # the settings file's row of the key table
MOD_ALT, MOD_CONTROL, MOD_SHIFT = 1, 2, 4


def started_driver(session, args):
    driver = session.driver(args.driver)
    answer = driver.ask("start", "", timeout=30)
    check(answer == "started", f"the click session did not start: {answer}")
    return driver


def wait_events(probe, count, timeout=10):
    return wait_for(lambda: len(buttons(probe)) >= count and buttons(probe), timeout,
                    f"{count} button events in the probe (have {len(buttons(probe))})")


# --- clicks -----------------------------------------------------------------------
def clicks_reach_a_native_wayland_window_at_the_set_rate(session, args):
    probe = session.wayland_probe(args.probe)
    driver = started_driver(session, args)
    period_ms, count = 20, 50
    driver.ask(f"fire L {period_ms} {count}", "fired", timeout=30)
    events = settled_events(probe)
    # No tick is skipped, however long the desktop takes to answer.
    check(len(events) == 2 * count, f"{len(events)} events for {count} clicks")
    check_alternating(events, LEFT)
    presses = [e[2] for e in events if e[0] == "press"]
    span_ms = (presses[-1] - presses[0]) / 1e6
    expected = period_ms * (count - 1)
    check(abs(span_ms - expected) < expected * 0.1,
          f"{count} clicks took {span_ms:.1f} ms, expected {expected} ms at one per {period_ms} ms")


def clicks_reach_an_xwayland_window(session, args):
    probe = session.xwayland_probe(args.x11_probe)
    driver = started_driver(session, args)
    # KWin gives a new XWayland window the pointer a moment after it maps:
    # a right click, again until one arrives, marks that moment.
    deadline = time.monotonic() + 10
    while not buttons(probe) and time.monotonic() < deadline:
        driver.send("click R")
        time.sleep(0.3)
    wait_events(probe, 2)
    time.sleep(0.3)
    settled = len(buttons(probe))
    driver.ask("fire L 50 5", "fired")
    driver.ask("fire R 50 1", "fired")
    events = settled_events(probe)[settled:]
    check_alternating(events, LEFT)
    check_alternating(events, RIGHT)
    check(len(of_button(events, LEFT)) == 10 and len(of_button(events, RIGHT)) == 2,
          f"5 left and 1 right click gave {events}")


def both_buttons_at_once_keep_each_buttons_order(session, args):
    probe = session.wayland_probe(args.probe)
    driver = started_driver(session, args)
    # Both channels due at the same deadlines.
    driver.ask("fire LR 20 40", "fired", timeout=30)
    events = settled_events(probe)
    check_alternating(events, LEFT)
    check_alternating(events, RIGHT)
    for button in (LEFT, RIGHT):
        check(len(of_button(events, button)) == 80,
              f"{len(of_button(events, button))} events of button {button} for 40 clicks")


def hold_mode_keeps_the_button_down_until_closed(session, args):
    probe = session.wayland_probe(args.probe)
    driver = started_driver(session, args)
    driver.send("down L")
    wait_events(probe, 1)
    time.sleep(0.5)
    check([e[0] for e in buttons(probe)] == ["press"], f"a held button was released: {buttons(probe)}")
    check(driver.ask("held", "held") == "held 1 0", "the driver does not report the left button held")
    driver.ask("close", "closed")
    events = wait_events(probe, 2)
    check([e[:2] for e in events] == [("press", LEFT), ("release", LEFT)], f"closing left {events}")


def repress_ticks_keep_a_held_button_down(session, args):
    probe = session.wayland_probe(args.probe)
    driver = started_driver(session, args)
    driver.send("down R")
    for _ in range(3):
        time.sleep(0.1)  # a tick's interval
        driver.send("click R repress")
    time.sleep(0.1)
    driver.send("up R")
    events = wait_events(probe, 8)
    check_alternating(events, RIGHT)
    check(events[-1][0] == "release", f"the button stayed down: {events}")


def termination_signals_release_a_held_button(session, args):
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        probe = session.wayland_probe(args.probe)
        driver = started_driver(session, args)
        driver.send("down R")
        wait_events(probe, 1)
        driver.stop(sig)
        events = wait_events(probe, 2)
        check([e[:2] for e in events] == [("press", RIGHT), ("release", RIGHT)],
              f"after {signal.Signals(sig).name}: {events}")
        probe.stop()


# --- hot keys ---------------------------------------------------------------------
def presses(driver, id_):
    return sum(1 for line in driver.output() if line == f"pressed {id_}")


def a_hot_key_press_arrives_once_with_a_wayland_window_in_front(session, args):
    session.wayland_probe(args.probe)
    driver = session.driver(args.driver)
    answer = driver.ask(f"register 1 0 {VK_F8}", "register 1")
    check(answer.startswith("register 1 registered "), f"F8: {answer}")
    check(answer.split(" ", 3)[3] == "F8", f"the trigger reported is not F8: {answer}")
    keyboard = session.keyboard()
    for n in (1, 2, 3):
        keyboard.tap(EVDEV_F8)
        wait_for(lambda: presses(driver, 1) >= n, 5, f"press {n} of F8")
        time.sleep(0.3)
        check(presses(driver, 1) == n, f"{presses(driver, 1)} presses reported after {n} taps")


def a_held_hot_key_counts_once(session, args):
    session.wayland_probe(args.probe)
    driver = session.driver(args.driver)
    check(driver.ask(f"register 1 0 {VK_F8}", "register 1").startswith("register 1 registered"), "F8")
    keyboard = session.keyboard()
    keyboard.press(EVDEV_F8)
    wait_for(lambda: presses(driver, 1) >= 1, 5, "the press of F8")
    time.sleep(1.5)  # well past the keyboard's repeat delay
    keyboard.release(EVDEV_F8)
    time.sleep(0.3)
    check(presses(driver, 1) == 1, f"a held key counted {presses(driver, 1)} times")


def hot_keys_with_modifiers_fire_their_own_id(session, args):
    session.xwayland_probe(args.x11_probe)
    driver = session.driver(args.driver)
    check(driver.ask(f"register 1 0 {VK_F8}", "register 1").startswith("register 1 registered"), "F8")
    answer = driver.ask(f"register 2 {MOD_SHIFT} {VK_F9}", "register 2")
    check(answer.startswith("register 2 registered"), f"Shift+F9: {answer}")
    keyboard = session.keyboard()
    keyboard.tap(EVDEV_F9)
    keyboard.tap(EVDEV_LEFTSHIFT, EVDEV_F9)
    wait_for(lambda: presses(driver, 2) >= 1, 5, "Shift+F9")
    time.sleep(0.3)
    check(presses(driver, 2) == 1 and presses(driver, 1) == 0,
          f"plain F9 or F8 counted: {driver.output()}")
    keyboard.tap(EVDEV_F8)
    wait_for(lambda: presses(driver, 1) >= 1, 5, "F8 after Shift+F9 was registered")


def letter_and_punctuation_hot_keys_fire(session, args):
    driver = session.driver(args.driver)
    # (id, modifiers, key-table code, trigger the desktop reports, evdev keys to press)
    rows = ((1, MOD_CONTROL | MOD_SHIFT, VK_A, "Ctrl+Shift+A", (EVDEV_LEFTCTRL, EVDEV_LEFTSHIFT, EVDEV_A)),
            (2, 0, VK_OEM_MINUS, "-", (EVDEV_MINUS,)))
    keyboard = session.keyboard()
    for id_, mods, key, trigger, _ in rows:
        answer = driver.ask(f"register {id_} {mods} {key}", f"register {id_}")
        check(answer == f"register {id_} registered {trigger}", f"{trigger}: {answer}")
    for id_, _, _, trigger, keys in rows:
        keyboard.tap(*keys)
        wait_for(lambda: presses(driver, id_) == 1, 5, trigger)


def a_keypad_hot_key_fires_with_num_lock_on(session, args):
    # As on X11, a keypad digit is the key only while NumLock is on (off, the
    # key is Insert). KDE stores the trigger as the main-row digit, which
    # therefore fires it too (its own "Num+0" never fires on KWin 5.27).
    driver = session.driver(args.driver)
    answer = driver.ask(f"register 1 0 {VK_NUMPAD0}", "register 1")
    check(answer.startswith("register 1 registered"), f"NUMPAD 0: {answer}")
    keyboard = session.keyboard()
    keyboard.tap(EVDEV_NUMLOCK)
    keyboard.tap(EVDEV_KP0)
    wait_for(lambda: presses(driver, 1) == 1, 5, "the keypad's 0")


def a_trigger_the_desktop_holds_is_taken(session, args):
    driver = session.driver(args.driver)
    # KWin's window switcher and its window overview hold these.
    for mods, key, name in ((MOD_ALT, VK_TAB, "Alt+Tab"), (MOD_CONTROL, VK_F9, "Ctrl+F9")):
        answer = driver.ask(f"register 1 {mods} {key}", "register 1")
        check(answer == "register 1 taken ", f"{name}: {answer}")
    answer = driver.ask(f"register 2 0 {VK_F8}", "register 2")
    check(answer.startswith("register 2 registered"), f"F8 next to a taken key: {answer}")


def an_unregistered_hot_key_no_longer_fires(session, args):
    driver = session.driver(args.driver)
    check(driver.ask(f"register 1 0 {VK_F8}", "register 1").startswith("register 1 registered"), "F8")
    check(driver.ask(f"register 2 0 {VK_F9}", "register 2").startswith("register 2 registered"), "F9")
    driver.ask("unregister 1", "unregistered 1")
    keyboard = session.keyboard()
    keyboard.tap(EVDEV_F8)
    keyboard.tap(EVDEV_F9)
    wait_for(lambda: presses(driver, 2) >= 1, 5, "F9")
    time.sleep(0.3)
    check(presses(driver, 1) == 0, "F8 still fired after it was unregistered")


def the_trigger_a_user_set_in_the_desktop_wins_and_is_reported(session, args):
    driver = session.driver(args.driver)
    check(driver.ask(f"register 1 0 {VK_F8}", "register 1").startswith("register 1 registered"), "F8")
    check(driver.ask("changed 1", "changed 1") == "changed 1 ", f"a change before any: {driver.output()[-1]}")
    driver.stop()
    # As the desktop's shortcut settings do: F12 instead of F8.
    session.set_desktop_shortcut("Pulsator", "hot-key-F8", QT_KEY_F12)
    driver = session.driver(args.driver)
    answer = driver.ask(f"register 1 0 {VK_F8}", "register 1")
    check(answer == "register 1 registered F12", f"after the user chose F12: {answer}")
    check(driver.ask("changed 1", "changed 1") == "changed 1 F12", f"not a change: {driver.output()[-1]}")
    keyboard = session.keyboard()
    keyboard.tap(EVDEV_F8)
    keyboard.tap(EVDEV_F12)
    wait_for(lambda: presses(driver, 1) >= 1, 5, "F12")
    time.sleep(0.3)
    check(presses(driver, 1) == 1, f"F8 still fires next to the user's F12: {driver.output()}")


def a_key_changed_in_the_tool_fires_and_its_old_key_can_go_to_the_other_id(session, args):
    # The desktop keeps a stored binding for good: a changed key and a swap
    # of keys between the channels must still register and fire.
    driver = session.driver(args.driver)
    check(driver.ask(f"register 1 0 {VK_F8}", "register 1") == "register 1 registered F8", "F8")
    answer = driver.ask(f"register 1 0 {VK_F7}", "register 1")
    check(answer == "register 1 registered F7", f"F8 changed to F7: {answer}")
    answer = driver.ask(f"register 2 0 {VK_F8}", "register 2")
    check(answer == "register 2 registered F8", f"the old F8 for the other id: {answer}")
    keyboard = session.keyboard()
    keyboard.tap(EVDEV_F7)
    wait_for(lambda: presses(driver, 1) == 1, 5, "F7 for id 1")
    keyboard.tap(EVDEV_F8)
    wait_for(lambda: presses(driver, 2) == 1, 5, "F8 for id 2")
    time.sleep(0.3)
    check(presses(driver, 1) == 1, f"F8 still fires id 1: {driver.output()}")


def one_id_cannot_take_anothers_trigger(session, args):
    driver = session.driver(args.driver)
    check(driver.ask(f"register 1 0 {VK_F8}", "register 1").startswith("register 1 registered"), "F8")
    answer = driver.ask(f"register 2 0 {VK_F8}", "register 2")
    check(answer.startswith("register 2 taken"), f"the second F8: {answer}")


# --- the program ------------------------------------------------------------------
def program_windows(session):
    return [w for w in session.windows() if "Pulsator 1.04" in w["caption"]]


def program_title(session):
    """The title of the program's main window, as KWin shows it."""
    main = [w for w in program_windows(session) if not w["transient_for"]]
    return main[0]["caption"] if main else None


def active_caption(session):
    active = [w["caption"] for w in session.windows() if w["active"]]
    return active[0] if active else None


def start_program(session, args, extra_env=None, native=True, **settings):
    """The program from a folder of its own with these settings; once its
    window shows (a Wayland window of its own unless `native` is false), its
    click session and hot keys are taken."""
    check(args.program, "--program is needed")
    app_dir = os.path.join(session.dir, "app")
    os.makedirs(app_dir)
    program = os.path.join(app_dir, "pulsator")
    shutil.copy2(args.program, program)
    values = {"DisabledLeft": 1, "DisabledRight": 1, "Beep": 0}
    values.update(settings)
    with open(os.path.join(app_dir, "pulsator.ini"), "w") as f:
        f.write("[Settings]\n" + "".join(f"{k}={v}\n" for k, v in values.items()))
    env = {k: v for k, v in session.env.items() if k != "PULSATOR_FORCE_X11"}
    env.update(extra_env or {})
    process = session._spawn("pulsator", [program], env)
    title = wait_for(lambda: program_title(session), 30, "the program's window")
    check(title == "Pulsator 1.04", f"title at start: {title!r}")
    window = [w for w in program_windows(session) if not w["transient_for"]][0]
    check(window["native"] == native, f"the window runs {'on' if window['native'] else 'through'} "
                                      f"{'Wayland' if window['native'] else 'XWayland'}")
    return process


def the_programs_hot_key_starts_and_stops_clicks_into_a_native_wayland_window(session, args):
    start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=50, LeftButtonHold=0)
    probe = session.wayland_probe(args.probe)
    keyboard = session.keyboard()
    keyboard.tap(EVDEV_F8)
    wait_for(lambda: len(of_button(buttons(probe), LEFT)) >= 24, 10, "a dozen left clicks in the probe")
    check(program_title(session) == "[F8] AutoFire: ON! Pulsator 1.04", f"running: {program_title(session)!r}")
    keyboard.tap(EVDEV_F8)
    events = settled_events(probe)
    check(program_title(session) == "Pulsator 1.04 (Stopped)", f"stopped: {program_title(session)!r}")
    check(not of_button(events, RIGHT), f"the right button clicked: {of_button(events, RIGHT)[:4]}")
    check_alternating(events, LEFT)
    check(events[-1][:2] == ("release", LEFT), f"the left button was left down: {events[-3:]}")
    time.sleep(0.5)
    check(buttons(probe) == events, "clicks after the stop")


def each_channel_of_the_program_starts_and_stops_by_its_own_hot_key(session, args):
    start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=50, LeftButtonHold=0,
                  DisabledRight=0, RightButtonNr=F8_ROW + 1, IntervalRight=70, RightButtonHold=0)
    probe = session.wayland_probe(args.probe)
    keyboard = session.keyboard()
    keyboard.tap(EVDEV_F8)
    keyboard.tap(EVDEV_F9)
    wait_for(lambda: len(of_button(buttons(probe), LEFT)) >= 10 and len(of_button(buttons(probe), RIGHT)) >= 10,
             10, "clicks of both buttons")
    check(program_title(session) == "[F8] / [F9] AutoFire: ON! Pulsator 1.04", f"both: {program_title(session)!r}")
    keyboard.tap(EVDEV_F8)
    wait_for(lambda: program_title(session) == "[F9] AutoFire: ON! Pulsator 1.04", 10, "the left channel's stop")
    time.sleep(0.3)
    lefts = len(of_button(buttons(probe), LEFT))
    wait_for(lambda: len(of_button(buttons(probe), RIGHT)) >= 20, 10, "right clicks going on alone")
    check(len(of_button(buttons(probe), LEFT)) == lefts, "the left button clicked after its stop")
    keyboard.tap(EVDEV_F9)
    wait_for(lambda: program_title(session) == "Pulsator 1.04 (Stopped)", 10, "the right channel's stop")
    events = settled_events(probe)
    for button in (LEFT, RIGHT):
        check_alternating(events, button)
        check(of_button(events, button)[-1][0] == "release", f"button {button} was left down")


def forcing_x11_keeps_the_programs_hot_keys_and_clicks_off_the_portals(session, args):
    # The X11 key grab sees no key pressed into a native Wayland window.
    start_program(session, args, {"PULSATOR_FORCE_X11": "1"}, native=False, DisabledLeft=0, ButtonNr=F8_ROW,
                  IntervalLeft=50, LeftButtonHold=0)
    probe = session.wayland_probe(args.probe)
    session.keyboard().tap(EVDEV_F8)
    time.sleep(2)
    check(program_title(session) == "Pulsator 1.04", f"the hot key reached the program: {program_title(session)!r}")
    check(buttons(probe) == [], f"clicks reached the Wayland window: {buttons(probe)[:4]}")


def the_program_ended_by_a_signal_releases_its_held_button_through_the_portal(session, args):
    # Fast hold-mode ticks keep the portal busy, so the stop's release waits
    # in the queue behind a tick's events, where a bare exit would drop it.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP) * 2:
        program = start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=10,
                                LeftButtonHold=1)
        probe = session.wayland_probe(args.probe)
        session.keyboard().tap(EVDEV_F8)
        wait_events(probe, 3)
        program.stop(sig)
        events = settled_events(probe)
        check_alternating(events, LEFT)
        check(events[-1][:2] == ("release", LEFT),
              f"after {signal.Signals(sig).name} the left button stayed down: {events[-3:]}")
        probe.stop()
        shutil.rmtree(os.path.join(session.dir, "app"))

def toggle_left_channel_into_a_wayland_probe(session, args, keyboard, evdev_key, name):
    """With a Wayland probe in front, the key starts the left channel (the
    title names it, clicks arrive) and stops it again."""
    probe = session.wayland_probe(args.probe)
    keyboard.tap(evdev_key)
    wait_for(lambda: program_title(session) == f"[{name}] AutoFire: ON! Pulsator 1.04", 10,
             f"the title to name {name} (it reads {program_title(session)!r})")
    wait_events(probe, 4)
    keyboard.tap(evdev_key)
    wait_for(lambda: program_title(session) == "Pulsator 1.04 (Stopped)", 10, f"the stop by {name}")


def the_program_names_its_hot_key_by_the_trigger_the_user_chose_in_the_desktop(session, args):
    # A first start binds F8 for the left channel (shortcut "hot-key-F8"); the user then
    # gives it F12 in the desktop's shortcut settings.
    first = start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=50, LeftButtonHold=0)
    first.stop()
    wait_for(lambda: not program_windows(session), 10, "the first start's window to go")
    shutil.rmtree(os.path.join(session.dir, "app"))
    session.set_desktop_shortcut("Pulsator", "hot-key-F8", QT_KEY_F12)
    start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=50, LeftButtonHold=0)
    toggle_left_channel_into_a_wayland_probe(session, args, session.keyboard(), EVDEV_F12, "F12")


def press_button(session, name):
    """Presses one of the program's buttons through the accessibility bus."""
    result = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "accessible.py"), "press", "pulsator", name],
                            env=session.env, capture_output=True, text=True, timeout=30)
    check(result.returncode == 0, f"the button '{name}' could not be pressed: {result.stdout}{result.stderr[-300:]}")


def a_hot_key_chosen_in_the_window_on_wayland_is_saved_and_fires(session, args):
    # The key typed into the capture box reaches the program through the
    # compositor (a Wayland window's key event, read through the keyboard map).
    start_program(session, args, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}, DisabledLeft=0,
                  ButtonNr=F8_ROW, IntervalLeft=50, LeftButtonHold=0)
    wait_for(lambda: active_caption(session) == "Pulsator 1.04", 10, "the program's window in front")
    press_button(session, "Change the left hot key")
    time.sleep(0.5)
    keyboard = session.keyboard()
    keyboard.tap(EVDEV_F7)
    time.sleep(0.5)
    press_button(session, "Save")
    ini = os.path.join(session.dir, "app", "pulsator.ini")
    wait_for(lambda: f"ButtonNr={F8_ROW - 1}\n" in open(ini).read(), 10, "F7 in the settings file")
    toggle_left_channel_into_a_wayland_probe(session, args, keyboard, EVDEV_F7, "F7")


def the_program_opens_no_window_of_the_desktop_at_start_save_or_exit(session, args):
    # KDE's portal back end answers BindShortcuts by opening System Settings
    # over whatever is in front (the game); it binds what CreateSession hands
    # it, and lists it, so the program never needs to ask.
    check(shutil.which("systemsettings"), "systemsettings is missing (scripts/install_deps.sh installs it)")
    binds = session.bus_monitor("type='method_call',interface='org.freedesktop.portal.GlobalShortcuts',"
                                "member='BindShortcuts'")
    program = start_program(session, args, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}, DisabledLeft=0,
                            ButtonNr=F8_ROW, IntervalLeft=50, LeftButtonHold=0, DisabledRight=0,
                            RightButtonNr=F8_ROW + 1, IntervalRight=70, RightButtonHold=0)

    def none_opens(step):
        # Watched for 8 s: System Settings, opened by a BindShortcuts, shows
        # well within that here, on a loaded machine too.
        deadline = time.monotonic() + 8
        while time.monotonic() < deadline:
            others = [w["caption"] for w in session.windows() if "Pulsator 1.04" not in w["caption"]]
            check(not others, f"{step} opened {others}")
            time.sleep(0.5)
        asked = [line for line in binds.output() if "member=BindShortcuts" in line]
        check(not asked, f"BindShortcuts asked {len(asked)} times by {step}")

    none_opens("the start")
    # The desktop's shortcut settings name the program as the keys' owner.
    owners = session.shortcut_owners()
    check(("Pulsator", "Pulsator") in owners and not any("hot_keys" in o for pair in owners for o in pair),
          f"the shortcuts' owners as the desktop shows them: {owners}")
    wait_for(lambda: active_caption(session) == "Pulsator 1.04", 10, "the program's window in front")
    press_button(session, "Change the left hot key")
    time.sleep(0.5)
    session.keyboard().tap(EVDEV_F7)
    time.sleep(0.5)
    press_button(session, "Save")
    ini = os.path.join(session.dir, "app", "pulsator.ini")
    wait_for(lambda: f"ButtonNr={F8_ROW - 1}\n" in open(ini).read(), 10, "F7 in the settings file")
    none_opens("the Save of a new hot key")
    press_button(session, "Exit")
    wait_for(lambda: program.proc.poll() is not None, 10, "the program to end")
    none_opens("the exit")


def the_hot_key_start_and_stop_are_heard_with_a_wayland_window_in_front(session, args):
    # A player in a Wayland game hears the start's four beeps and the stop's
    # one through the sound server.
    server = SoundServer(session.dir, session.env, lambda argv, env: session._spawn(argv[0], argv, env), wait_for)
    start_program(session, args, {"PULSE_SERVER": server.env["PULSE_SERVER"]}, DisabledLeft=0,
                  ButtonNr=F8_ROW, IntervalLeft=500, LeftButtonHold=0, Beep=1)
    session.wayland_probe(args.probe)
    time.sleep(0.5)  # the sound thread connects at start-up
    start = server.position()
    keyboard = session.keyboard()
    keyboard.tap(EVDEV_F8)
    wait_for(lambda: len(server.bursts(start)) >= 4, 10, "four beeps")
    time.sleep(1.0)  # a fifth would have come by now
    onsets = server.bursts(start)
    gaps = [round((b - a) * 1000) for a, b in zip(onsets, onsets[1:])]
    check(len(onsets) == 4, f"{len(onsets)} beeps after the start")
    # The timer's 250 ms, with room for a busy machine's jitter.
    late = off_schedule(onsets, 0.25)
    check(all(abs(d) <= 150 for d in late),
          f"beeps spaced {gaps} ms, off a 250 ms schedule by {late} ms")
    keyboard.tap(EVDEV_F8)
    wait_for(lambda: len(server.bursts(start)) >= 5, 10, "the stop's beep")
    time.sleep(0.5)
    check(len(server.bursts(start)) == 5, "more than one beep at the stop")


def the_program_ends_when_the_compositor_goes_away(session, args):
    # A desktop session's end, or its compositor's crash, while a held
    # button clicks: the program must end on its own, not linger or crash.
    program = start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=10, LeftButtonHold=1)
    probe = session.wayland_probe(args.probe)
    session.keyboard().tap(EVDEV_F8)
    wait_events(probe, 3)
    session.kwin.stop(signal.SIGKILL)
    wait_for(lambda: program.proc.poll() is not None, 10, "the program to end after the compositor")
    check(program.proc.returncode >= 0, f"the program died of signal {-program.proc.returncode}")


def a_second_start_raises_the_first_with_the_launchers_activation_token(session, args):
    start_program(session, args)
    program = os.path.join(session.dir, "app", "pulsator")
    launcher = session.activation_probe(args.activation_probe)
    wait_for(lambda: active_caption(session) == "activation probe", 10, "the launcher's window in front")
    token = launcher.wait_line("token ", 10).split(" ", 1)[1]

    def second_start(extra_env):
        env = {k: v for k, v in session.env.items() if k != "XDG_ACTIVATION_TOKEN"}
        second = session._spawn("second start", [program], dict(env, **extra_env))
        wait_for(lambda: second.proc.poll() is not None, 20, "the second start to end")
        check(second.proc.returncode == 0, f"the second start ended with {second.proc.returncode}")
        check(len(program_windows(session)) == 1, f"a second window: {program_windows(session)}")

    # Without a launcher's token the compositor keeps the player's window in
    # front (it marks the tool's instead).
    second_start({})
    time.sleep(1)
    check(active_caption(session) == "activation probe", f"in front without a token: {active_caption(session)!r}")
    second_start({"XDG_ACTIVATION_TOKEN": token})
    wait_for(lambda: active_caption(session) == "Pulsator 1.04", 10,
             f"the running copy in front (in front: {active_caption(session)!r})")
    check("focus out" in launcher.output(), f"the launcher kept the keyboard: {launcher.output()}")


def the_programs_message_boxes_carry_its_application_title(session, args):
    """The notice where hot keys and clicks take the X11 path, and the news
    that the desktop ended the click session, are named like every other
    message of the program: with its application title, not the window's."""
    def boxes():
        return [w for w in session.windows() if w["transient_for"] == "Pulsator 1.04"]

    # The notice goes to the desktop's notifications (no focus taken), as
    # the program's own.
    notifications = session._spawn("notifications", ["/usr/bin/python3", os.path.join(HERE, "notification_server.py")],
                                   session.env)
    notifications.wait_line("ready", 10)
    program = start_program(session, args, {"PULSATOR_FORCE_X11": "1"}, native=False)
    told = wait_for(lambda: [line for line in notifications.output() if line.startswith("notify ")], 10,
                    "the notice as a notification")
    check(told[0].startswith("notify Pulsator Autofire|Pulsator Autofire|Hot keys reach this tool only"),
          f"the notice: {told}")
    check(not boxes(), f"a message box with the notice: {boxes()}")
    program.stop()
    wait_for(lambda: not program_windows(session), 10, "the first start's window to go")
    shutil.rmtree(os.path.join(session.dir, "app"))
    start_program(session, args)
    check(not boxes(), f"a message box at a start with both portals: {boxes()}")
    session.portal.stop()
    ended = wait_for(boxes, 10, "the message that the desktop ended the click session")
    check([w["caption"] for w in ended] == ["Pulsator Autofire"], f"the message: {ended}")


CASES = {f.__name__: f for f in (
    the_program_opens_no_window_of_the_desktop_at_start_save_or_exit,
    the_programs_message_boxes_carry_its_application_title,
    each_channel_of_the_program_starts_and_stops_by_its_own_hot_key,
    the_hot_key_start_and_stop_are_heard_with_a_wayland_window_in_front,
    a_hot_key_chosen_in_the_window_on_wayland_is_saved_and_fires,
    the_program_names_its_hot_key_by_the_trigger_the_user_chose_in_the_desktop,
    the_program_ends_when_the_compositor_goes_away,
    a_second_start_raises_the_first_with_the_launchers_activation_token,
    forcing_x11_keeps_the_programs_hot_keys_and_clicks_off_the_portals,
    the_program_ended_by_a_signal_releases_its_held_button_through_the_portal,
    the_programs_hot_key_starts_and_stops_clicks_into_a_native_wayland_window,
    clicks_reach_a_native_wayland_window_at_the_set_rate,
    clicks_reach_an_xwayland_window,
    both_buttons_at_once_keep_each_buttons_order,
    hold_mode_keeps_the_button_down_until_closed,
    repress_ticks_keep_a_held_button_down,
    termination_signals_release_a_held_button,
    a_hot_key_press_arrives_once_with_a_wayland_window_in_front,
    a_held_hot_key_counts_once,
    hot_keys_with_modifiers_fire_their_own_id,
    letter_and_punctuation_hot_keys_fire,
    a_keypad_hot_key_fires_with_num_lock_on,
    a_trigger_the_desktop_holds_is_taken,
    an_unregistered_hot_key_no_longer_fires,
    the_trigger_a_user_set_in_the_desktop_wins_and_is_reported,
    one_id_cannot_take_anothers_trigger,
    a_key_changed_in_the_tool_fires_and_its_old_key_can_go_to_the_other_id,
)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--x11-probe", required=True)
    parser.add_argument("--program")
    parser.add_argument("--activation-probe")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    return run_case(KwinSession(), "KWin", CASES[args.case], args)


if __name__ == "__main__":
    sys.exit(main())
