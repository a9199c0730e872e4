"""The program on a private headless sway 1.7, which offers neither the
RemoteDesktop nor the GlobalShortcuts portal: its clicks go through the
wlroots virtual pointer into a native Wayland window, its hot keys through
sway's IPC socket, pressed on a virtual keyboard (wtype).

  sway_cases.py --probe WAYLAND_PROBE --program PULSATOR --driver SWAY_DRIVER
                --inhibit-probe INHIBIT_PROBE CASE

Exit status: 0 passed, 1 failed, 77 when sway cannot start on this machine.
"""
import argparse
import os
import shutil
import signal
import sys
import time

from kwin_session import TestFailure, check, run_case, wait_for
from probe_events import buttons, check_alternating, of_button, settled_events
from sway_session import WTYPE, SwaySession

LEFT, RIGHT = 1, 3
F8_ROW = 89  # the settings file's row of the key table
TITLE = "Pulsator 1.04"
MESSAGE_TITLE = "Pulsator Autofire"  # the title of the program's messages
# Our bindings as the program adds them; `unbindsym` with the same flags
# fails when there is none.
OUR_FLAGS = "--no-repeat --inhibited --no-warn"


def program_windows(session):
    return [w for w in session.windows() if TITLE in (w["name"] or "")]


def program_title(session):
    """The title of the program's main window (its first), as sway shows it."""
    windows = program_windows(session)
    return windows[0]["name"] if windows else None


def wait_title(session, title, what):
    wait_for(lambda: program_title(session) == title, 20, f"{what} (the title reads {program_title(session)!r})")


def start_program(session, args, before_window=None, extra_env=None, native=True, **settings):
    """The program from a folder of its own with these settings, run as
    sway's user (as on a desktop: its X connection to XWayland is allowed),
    once its window shows (a Wayland window of its own unless `native` is
    false) and its hot keys are bound. `before_window` runs first, once the
    program started."""
    app_dir = os.path.join(session.dir, "app")
    os.makedirs(app_dir)
    program = os.path.join(app_dir, "pulsator")
    shutil.copy2(args.program, program)
    values = {"DisabledLeft": 1, "DisabledRight": 1, "Beep": 0}
    values.update(settings)
    ini = os.path.join(app_dir, "pulsator.ini")
    with open(ini, "w") as f:
        f.write("[Settings]\n" + "".join(f"{k}={v}\n" for k, v in values.items()))
    for path in (app_dir, program, ini):
        session.own(path)
    env = {k: v for k, v in session.env.items() if k != "TMPDIR"}
    env.update(extra_env or {})
    process = session._spawn("pulsator", session.as_user(program), env)
    if before_window:
        before_window()
    wait_for(lambda: program_windows(session), 30, "the program's window")
    check(program_title(session) == TITLE, f"title at start: {program_title(session)!r}")
    window = program_windows(session)[0]
    check(window["native"] == native,
          f"the program's window runs {'on' if window['native'] else 'through'} "
          f"{'Wayland' if window['native'] else 'XWayland'}")
    return process


def end_program(session, process, sig=signal.SIGTERM):
    process.stop(sig, timeout=20)
    wait_for(lambda: not program_windows(session), 10, "the program's window to go")
    shutil.rmtree(os.path.join(session.dir, "app"))


def binding_of_ours(session, combo):
    """Whether sway holds a binding of the program's on the combination
    (found by removing it: only for a program that has ended)."""
    return session.swaymsg(f"unbindsym {OUR_FLAGS} {combo}", ok=False).returncode == 0


# --- clicks and hot keys ------------------------------------------------------------
def the_programs_hot_key_starts_and_stops_clicks_into_a_native_wayland_window(session, args):
    start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=50, LeftButtonHold=0)
    probe = session.wayland_probe(args.probe)
    session.type_keys("-k", "F8")
    wait_for(lambda: len(of_button(buttons(probe), LEFT)) >= 24, 20, "a dozen left clicks in the probe")
    check(program_title(session) == f"[F8] AutoFire: ON! {TITLE}", f"running: {program_title(session)!r}")
    session.type_keys("-k", "F8")
    wait_title(session, f"{TITLE} (Stopped)", "the stop")
    events = settled_events(probe)
    check(not of_button(events, RIGHT), f"the right button clicked: {of_button(events, RIGHT)[:4]}")
    check_alternating(events, LEFT)
    check(events[-1][:2] == ("release", LEFT), f"the left button was left down: {events[-3:]}")
    time.sleep(0.5)
    check(buttons(probe) == events, "clicks after the stop")


def clicks_every_10_ms_arrive_in_order(session, args):
    # How evenly they come is the bench's (bench/sway_cadence.py); here: they
    # all arrive, whole and in order, at the fastest interval.
    start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=10, LeftButtonHold=0)
    probe = session.wayland_probe(args.probe)
    session.type_keys("-k", "F8")
    wait_for(lambda: len(of_button(buttons(probe), LEFT)) >= 100, 20, "50 left clicks in the probe")
    session.type_keys("-k", "F8")
    wait_title(session, f"{TITLE} (Stopped)", "the stop")
    events = settled_events(probe)
    check_alternating(events, LEFT)
    check(events[-1][:2] == ("release", LEFT), f"the left button was left down: {events[-3:]}")


def each_channel_of_the_program_starts_and_stops_by_its_own_hot_key(session, args):
    start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=50, LeftButtonHold=0,
                  DisabledRight=0, RightButtonNr=F8_ROW + 1, IntervalRight=70, RightButtonHold=0)
    probe = session.wayland_probe(args.probe)
    session.type_keys("-k", "F8", "-k", "F9")
    wait_for(lambda: len(of_button(buttons(probe), LEFT)) >= 10 and len(of_button(buttons(probe), RIGHT)) >= 10,
             20, "clicks of both buttons")
    check(program_title(session) == f"[F8] / [F9] AutoFire: ON! {TITLE}", f"both: {program_title(session)!r}")
    session.type_keys("-k", "F8")
    wait_title(session, f"[F9] AutoFire: ON! {TITLE}", "the left channel's stop")
    time.sleep(0.3)
    lefts = len(of_button(buttons(probe), LEFT))
    rights = len(of_button(buttons(probe), RIGHT))
    wait_for(lambda: len(of_button(buttons(probe), RIGHT)) >= rights + 10, 20, "right clicks going on alone")
    check(len(of_button(buttons(probe), LEFT)) == lefts, "the left button clicked after its stop")
    session.type_keys("-k", "F9")
    wait_title(session, f"{TITLE} (Stopped)", "the right channel's stop")
    events = settled_events(probe)
    for button in (LEFT, RIGHT):
        check_alternating(events, button)
        check(of_button(events, button)[-1][0] == "release", f"button {button} was left down")


def hold_mode_keeps_the_button_down_until_the_stop(session, args):
    start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=50, LeftButtonHold=1)
    probe = session.wayland_probe(args.probe)
    session.type_keys("-k", "F8")
    wait_for(lambda: buttons(probe), 20, "the press")
    time.sleep(1)
    events = buttons(probe)
    check_alternating(events, LEFT)
    # Each tick lets go and presses again at once; between ticks it is down.
    check(events[-1][0] == "press", f"the held button is up between ticks: {events[-3:]}")
    session.type_keys("-k", "F8")
    wait_title(session, f"{TITLE} (Stopped)", "the stop")
    events = settled_events(probe)
    check_alternating(events, LEFT)
    check(events[-1][:2] == ("release", LEFT), f"the stop left the button down: {events[-3:]}")


def a_signal_ending_the_program_releases_its_held_button_and_its_hot_key(session, args):
    # sway keeps a button down, and a binding bound, after their client is
    # gone: only the program can let go, on its way out.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        program = start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=10, LeftButtonHold=1)
        probe = session.wayland_probe(args.probe)
        session.type_keys("-k", "F8")
        wait_for(lambda: len(buttons(probe)) >= 3, 20, "the held button's ticks")
        end_program(session, program, sig)
        events = settled_events(probe)
        check_alternating(events, LEFT)
        check(events[-1][:2] == ("release", LEFT),
              f"after {signal.Signals(sig).name} the left button stayed down: {events[-3:]}")
        check(not binding_of_ours(session, "F8"), f"after {signal.Signals(sig).name} F8 is still bound")
        probe.stop()


def a_held_hot_key_counts_once(session, args):
    start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=100, LeftButtonHold=0)
    session.type_keys("-P", "F8", "-s", "2000", "-p", "F8")  # well past the keyboard's repeat delay
    wait_title(session, f"[F8] AutoFire: ON! {TITLE}", "the start")
    time.sleep(1)
    check(program_title(session) == f"[F8] AutoFire: ON! {TITLE}",
          f"a held key counted more than once: {program_title(session)!r}")


def a_hot_key_with_modifiers_fires_only_with_them(session, args):
    start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=100, LeftButtonHold=0,
                  LeftButtonSpecialKey=2)  # Ctrl
    session.type_keys("-k", "F8")
    time.sleep(1.5)
    check(program_title(session) == TITLE, f"the bare key started it: {program_title(session)!r}")
    session.type_keys("-M", "ctrl", "-k", "F8", "-m", "ctrl")
    wait_for(lambda: f"AutoFire: ON! {TITLE}" in (program_title(session) or ""), 20,
             f"the start by Ctrl+F8 (the title reads {program_title(session)!r})")


def a_key_the_user_bound_in_sway_is_taken_and_stays_the_users(session, args):
    marker = os.path.join(session.dir, "runtime", "users-f8")
    session.write_config(f"set $act exec touch {marker}\nbindsym {{\n  F8 $act\n}}\n")
    session.reload()

    def answer_the_message():
        # The program says it could not have the key, before its window shows.
        wait_for(lambda: any(w["name"] == MESSAGE_TITLE for w in session.windows()), 30,
                 "the program's message that the key is taken")
        # Answered with Return once it has the keyboard (again, where the
        # key came before the window took the focus).
        def answered():
            if not any(w["name"] == MESSAGE_TITLE for w in session.windows()):
                return True
            session.swaymsg(f'[title="^{MESSAGE_TITLE}$"] focus')
            time.sleep(0.5)
            session.type_keys("-k", "Return")
            time.sleep(1)
            return False
        wait_for(answered, 30, "the message to be answered")

    start_program(session, args, answer_the_message, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=50,
                  LeftButtonHold=0)
    check(not any(w["name"] == MESSAGE_TITLE for w in session.windows()), "the message is still open")
    session.type_keys("-k", "F8")
    wait_for(lambda: os.path.exists(marker), 20, "the user's own F8 command")
    check(program_title(session) == TITLE, f"the user's key started the program: {program_title(session)!r}")


def a_reload_of_sways_configuration_binds_the_hot_key_again(session, args):
    start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=100, LeftButtonHold=0)
    session.reload()  # drops every binding added at run time
    time.sleep(1)
    session.type_keys("-k", "F8")
    wait_title(session, f"[F8] AutoFire: ON! {TITLE}", "the start by F8 after the reload")
    # A reload that brings a binding of the user's on the key gives it back.
    marker = os.path.join(session.dir, "runtime", "users-f8")
    session.write_config(f"bindsym F8 exec touch {marker}\n")
    session.reload()
    time.sleep(1)
    session.type_keys("-k", "F8")
    wait_for(lambda: os.path.exists(marker), 20, "the user's F8 after the second reload")
    time.sleep(1)
    check(program_title(session) == f"[F8] AutoFire: ON! {TITLE}",
          f"the program's F8 replaced the user's: {program_title(session)!r}")


def the_program_ends_when_sway_goes_away(session, args):
    # A session's end, or sway's crash, while a held button clicks: the
    # program must end on its own, not linger or crash.
    program = start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=10, LeftButtonHold=1)
    probe = session.wayland_probe(args.probe)
    session.type_keys("-k", "F8")
    wait_for(lambda: len(buttons(probe)) >= 3, 20, "the held button's ticks")
    session.sway.stop(signal.SIGKILL)
    wait_for(lambda: program.proc.poll() is not None, 20, "the program to end after sway")
    check(program.proc.returncode >= 0, f"the program died of signal {-program.proc.returncode}")


def the_hot_key_works_while_a_game_keeps_the_shortcuts_off(session, args):
    # A game in front that asks sway to keep the keyboard's shortcuts off
    # gets the user's own bindings' keys; the tool's hot key still works.
    marker = os.path.join(session.dir, "runtime", "users-f7")
    session.write_config(f"bindsym F7 exec touch {marker}\n")
    session.reload()
    start_program(session, args, DisabledLeft=0, ButtonNr=F8_ROW, IntervalLeft=100, LeftButtonHold=0)
    # A keyboard that stays, so that the game has one from the start.
    session._spawn("keyboard", [WTYPE, "-s", "600000"], session.env)
    game = session._spawn("inhibit probe", [args.inhibit_probe], session.env)
    game.wait_line("inhibited", 20)
    keys = lambda: [line for line in game.output() if line.startswith("key ")]  # noqa: E731
    session.type_keys("-k", "F7")
    wait_for(lambda: keys(), 20, "F7 in the game")  # wtype's own key codes: any key
    check(not os.path.exists(marker), "the user's F7 binding fired through the game's inhibitor")
    session.type_keys("-k", "F8")
    wait_title(session, f"[F8] AutoFire: ON! {TITLE}", "the start by F8 with the game in front")
    time.sleep(0.5)
    check(len(keys()) == 1, f"F8 reached the game as well: {keys()}")


def forcing_x11_keeps_the_programs_hot_keys_and_clicks_off_sways_protocols(session, args):
    # The X11 key grab sees no key pressed into a native Wayland window, and
    # no binding of the program's is added to sway.
    start_program(session, args, extra_env={"PULSATOR_FORCE_X11": "1"}, native=False, DisabledLeft=0,
                  ButtonNr=F8_ROW, IntervalLeft=50, LeftButtonHold=0)
    probe = session.wayland_probe(args.probe)
    session.type_keys("-k", "F8")
    time.sleep(2)
    check(program_title(session) == TITLE, f"the hot key reached the program: {program_title(session)!r}")
    check(buttons(probe) == [], f"clicks reached the Wayland window: {buttons(probe)[:4]}")
    check(not binding_of_ours(session, "F8"), "the program bound F8 in sway")


# --- the hot-key service alone --------------------------------------------------------
VK_F7, VK_F8, VK_F9, VK_F10, VK_A = 118, 119, 120, 121, 65
MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN = 1, 2, 4, 8


def keys_the_users_configuration_binds_are_taken_others_registered(session, args):
    # As a user writes them: a variable, a block, another mode, an included file.
    included = os.path.join(session.dir, "home", ".config", "sway", "keys")
    with open(included, "w") as f:
        f.write("bindsym $mod+F10 exec true\n")
    os.chmod(included, 0o644)
    session.write_config("set $mod Mod4\n"
                         "bindsym {\n  Ctrl+Shift+a exec true\n}\n"
                         "bindsym --release F9 exec true\n"
                         "mode \"resize\" {\n  bindsym F7 resize grow width 10px\n}\n"
                         "include keys\n")
    session.reload()
    driver = session._spawn("sway driver", [args.driver], session.env, stdin=True)
    rows = ((1, MOD_CONTROL | MOD_SHIFT, VK_A, "taken "),
            (2, 0, VK_F9, "taken "),
            (3, MOD_WIN, VK_F10, "taken "),
            (4, 0, VK_F10, "registered F10"),
            (5, 0, VK_F7, "registered F7"),  # bound only in another mode
            (6, MOD_CONTROL, VK_F10, "registered Ctrl+F10"),
            (7, 0, VK_F10, "taken "),  # id 4 holds it
            (8, 0x10, VK_F8, "not-available "))  # no modifier has that bit
    for id_, mods, key, answer in rows:
        got = driver.ask(f"register {id_} {mods} {key}", f"register {id_} ")
        check(got == f"register {id_} {answer}", f"row {id_}: {got}")
    session.type_keys("-M", "ctrl", "-k", "F10", "-m", "ctrl", "-k", "F7")
    wait_for(lambda: "pressed 6" in driver.output() and "pressed 5" in driver.output(), 20, "Ctrl+F10 and F7")
    check("pressed 4" not in driver.output(), f"Ctrl+F10 fired F10's id: {driver.output()}")
    driver.ask("unregister 5", "unregistered 5")
    check(not binding_of_ours(session, "F7"), "F7 is still bound after its id was unregistered")
    driver.stop()
    check(not binding_of_ours(session, "F10") and not binding_of_ours(session, "Ctrl+F10"),
          "the driver's keys are still bound after it ended")


CASES = {f.__name__: f for f in (
    keys_the_users_configuration_binds_are_taken_others_registered,
    the_programs_hot_key_starts_and_stops_clicks_into_a_native_wayland_window,
    clicks_every_10_ms_arrive_in_order,
    each_channel_of_the_program_starts_and_stops_by_its_own_hot_key,
    hold_mode_keeps_the_button_down_until_the_stop,
    a_signal_ending_the_program_releases_its_held_button_and_its_hot_key,
    a_held_hot_key_counts_once,
    a_hot_key_with_modifiers_fires_only_with_them,
    a_key_the_user_bound_in_sway_is_taken_and_stays_the_users,
    a_reload_of_sways_configuration_binds_the_hot_key_again,
    the_program_ends_when_sway_goes_away,
    the_hot_key_works_while_a_game_keeps_the_shortcuts_off,
    forcing_x11_keeps_the_programs_hot_keys_and_clicks_off_sways_protocols,
)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--inhibit-probe", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    return run_case(SwaySession(), "sway", CASES[args.case], args)


if __name__ == "__main__":
    sys.exit(main())
