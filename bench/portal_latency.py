"""Hot-key latency through the portals on a private headless KWin: from a
key's press (sent on a RemoteDesktop keyboard session) to the click's press
in a native Wayland probe window. Ours: the hot-key service (GlobalShortcuts,
F8) answering with the click service (tests/wayland/portal_driver.cpp,
"autoclick on"); the reference: bench/portal_bare_responder.py, the simplest
client of the two portals (F9). Presses of both in random order with random
pauses. With --x11-probe, a second phase in the same session: an XWayland
probe window on top with the keyboard focus, into which the same two and the
X11 path (a key grab on XWayland answered by an XTest click, F7) click, in
random order.

  portal_latency.py --driver PORTAL_DRIVER --probe WAYLAND_PROBE [--x11-probe X11_PROBE]
                    [--presses 60] [--out FILE.md]
"""
import argparse
import os
import random
import re
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "wayland"))
from kwin_session import KwinSession  # noqa: E402

EVDEV_F7, EVDEV_F8, EVDEV_F9, VK_F7, VK_F8 = 65, 66, 67, 118, 119
WHO = {EVDEV_F8: "hot-key and click services", EVDEV_F9: "bare portal client",
       EVDEV_F7: "X11 hot-key and click services"}


def left_presses(probe):
    """CLOCK_MONOTONIC ns of each left press (the X probe also gives the
    server's time before it)."""
    return [int(m.group(1)) for line in probe.output()
            for m in [re.match(r"press 1 (?:\d+ )?(\d+)$", line)] if m]


def measure(keyboard, probe, keys, presses, results, missed, window):
    order = keys * presses
    random.shuffle(order)
    for key in order:
        time.sleep(random.uniform(0.05, 0.15))
        before = len(left_presses(probe))
        sent = keyboard.tap(key)
        who = (window, WHO[key])
        results.setdefault(who, [])
        missed.setdefault(who, 0)
        deadline = time.monotonic() + 2
        while len(left_presses(probe)) == before and time.monotonic() < deadline:
            time.sleep(0.005)
        if len(left_presses(probe)) == before:
            missed[who] += 1
            continue
        results[who].append((left_presses(probe)[before] - sent) / 1e6)


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--x11-probe")
    parser.add_argument("--presses", type=int, default=60)
    parser.add_argument("--out")
    args = parser.parse_args()
    session = KwinSession().start()
    results, missed = {}, {}
    try:
        probe = session.wayland_probe(args.probe)
        driver = session.driver(args.driver)
        if driver.ask("start", "", timeout=30) != "started":
            sys.exit("the click session did not start")
        if not driver.ask(f"register 1 0 {VK_F8}", "register 1").startswith("register 1 registered"):
            sys.exit("F8 could not be registered")
        driver.ask("autoclick on", "autoclick")
        bare = session._spawn("bare responder", ["/usr/bin/python3", os.path.join(HERE, "portal_bare_responder.py")],
                              session.env)
        bare.wait_line("ready", 30)
        keyboard = session.keyboard()
        measure(keyboard, probe, [EVDEV_F8, EVDEV_F9], args.presses, results, missed, "Wayland")
        if args.x11_probe:
            if driver.ask(f"x11-register {VK_F7}", "x11-register") != "x11-register registered":
                sys.exit("F7 could not be grabbed on XWayland")
            # The full-screen Wayland probe would stay above it.
            probe.stop()
            x_probe = session.xwayland_probe(args.x11_probe)
            # The pointer goes to a new window at its next motion: nudge it
            # and click until a click arrives.
            deadline = time.monotonic() + 10
            step = 1
            while not left_presses(x_probe) and time.monotonic() < deadline:
                driver.ask(f"move {step} 0", "move")
                step = -step
                driver.ask("fire L 50 1", "fired")
                time.sleep(0.3)
            if not left_presses(x_probe):
                sys.exit("the XWayland probe never got the pointer")
            time.sleep(0.5)
            measure(keyboard, x_probe, [EVDEV_F8, EVDEV_F9, EVDEV_F7], args.presses, results, missed, "XWayland")
    finally:
        session.close()
    lines = ["# Hot-key latency through the portals (headless KWin)", "",
             f"{time.strftime('%Y-%m-%d %H:%M')}, {os.cpu_count()} cores, headless KWin 5.27, portal 1.16 with "
             f"KDE's back end; from the key's press sent on a RemoteDesktop keyboard session to the click's press "
             f"in a native Wayland probe window{', then in an XWayland one with the focus' if args.x11_probe else ''} "
             f"(CLOCK_MONOTONIC); {args.presses} presses each, in random order; "
             f"load average at the end {os.getloadavg()[0]:.1f} (other work on the machine included).", "",
             "| window | who | n | p50 ms | p90 ms | p99 ms | max ms | no click |",
             "|---|---|---:|---:|---:|---:|---:|---:|"]
    for (window, who), values in results.items():
        if values:
            lines.append(f"| {window} | {who} | {len(values)} | {statistics.median(values):.3f} | {percentile(values, 0.9):.3f} | "
                         f"{percentile(values, 0.99):.3f} | {max(values):.3f} | {missed[(window, who)]} |")
    ours = results.get(("Wayland", WHO[EVDEV_F8]), [])
    bare = results.get(("Wayland", WHO[EVDEV_F9]), [])
    if ours and bare:
        gap = statistics.median(ours) - statistics.median(bare)
        lines += ["", f"- into the Wayland window, p50 {gap:+.3f} ms beside the bare client (target at most +0.5 ms): "
                      f"{'met' if gap <= 0.5 else 'NOT met'}"]
    text = "\n".join(lines) + "\n"
    print(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
