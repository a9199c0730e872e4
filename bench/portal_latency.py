"""Hot-key latency through the portals on a private headless KWin: from a
key's press (sent on a RemoteDesktop keyboard session) to the click's press
in a native Wayland probe window. Ours: the hot-key service (GlobalShortcuts,
F8) answering with the click service (tests/wayland/portal_driver.cpp,
"autoclick on"); the reference: bench/portal_bare_responder.py, the simplest
client of the two portals (F9). Presses of both in random order with random
pauses.

  portal_latency.py --driver PORTAL_DRIVER --probe WAYLAND_PROBE [--presses 60] [--out FILE.md]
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

EVDEV_F8, EVDEV_F9, VK_F8 = 66, 67, 119


def left_presses(probe):
    return [int(m.group(1)) for line in probe.output() for m in [re.match(r"press 1 (\d+)$", line)] if m]


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--presses", type=int, default=60)
    parser.add_argument("--out")
    args = parser.parse_args()
    session = KwinSession().start()
    results = {"hot-key and click services": [], "bare portal client": []}
    missed = {k: 0 for k in results}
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
        order = [EVDEV_F8, EVDEV_F9] * args.presses
        random.shuffle(order)
        for key in order:
            time.sleep(random.uniform(0.05, 0.15))
            before = len(left_presses(probe))
            sent = keyboard.tap(key)
            who = "hot-key and click services" if key == EVDEV_F8 else "bare portal client"
            deadline = time.monotonic() + 2
            while len(left_presses(probe)) == before and time.monotonic() < deadline:
                time.sleep(0.005)
            if len(left_presses(probe)) == before:
                missed[who] += 1
                continue
            results[who].append((left_presses(probe)[before] - sent) / 1e6)
    finally:
        session.close()
    lines = ["# Hot-key latency through the portals (headless KWin)", "",
             f"{time.strftime('%Y-%m-%d %H:%M')}, {os.cpu_count()} cores, headless KWin 5.27, portal 1.16 with "
             f"KDE's back end; from the key's press sent on a RemoteDesktop keyboard session to the click's press "
             f"in a native Wayland probe window (CLOCK_MONOTONIC); {args.presses} presses each, in random order; "
             f"load average at the end {os.getloadavg()[0]:.1f} (other work on the machine included).", "",
             "| who | n | p50 ms | p90 ms | p99 ms | max ms | no click |", "|---|---:|---:|---:|---:|---:|---:|"]
    for who, values in results.items():
        if values:
            lines.append(f"| {who} | {len(values)} | {statistics.median(values):.3f} | {percentile(values, 0.9):.3f} | "
                         f"{percentile(values, 0.99):.3f} | {max(values):.3f} | {missed[who]} |")
    ours, bare = results["hot-key and click services"], results["bare portal client"]
    if ours and bare:
        gap = statistics.median(ours) - statistics.median(bare)
        lines += ["", f"- p50 {gap:+.3f} ms beside the bare client (target at most +0.5 ms): "
                      f"{'met' if gap <= 0.5 else 'NOT met'}"]
    text = "\n".join(lines) + "\n"
    print(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
