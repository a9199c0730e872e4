"""Click cadence through the wlroots virtual pointer on a private headless
sway 1.7: the click service (tests/wayland/sway_driver.cpp "fire": ticks on
absolute deadlines with the event loop running between them, as in the
program) beside the simplest virtual-pointer client in the same process
("fire-bare": its own connection and pointer, a sleep to each deadline, the
protocol's calls and nothing else), alternating, into a native Wayland probe
window that stamps each press on CLOCK_MONOTONIC.

  sway_cadence.py --driver SWAY_DRIVER --probe WAYLAND_PROBE [--runs 3] [--interval-ms 10]
                  [--seconds 5] [--out FILE.md]

Mean period is the least-squares slope of press time over click number; |Δ|
is |period − interval| between successive presses; lost is the clicks sent
minus the presses received.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "wayland"))
from portal_cadence import series  # noqa: E402
from sway_session import SwaySession  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--interval-ms", type=int, default=10)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--out")
    args = parser.parse_args()
    count = int(args.seconds * 1000 / args.interval_ms)
    session = SwaySession().start()
    rows = []
    try:
        probe = session.wayland_probe(args.probe)
        driver = session._spawn("sway driver", [args.driver], session.env, stdin=True)
        driver.ask("fire L 50 10", "fired")  # both pointers exist before the series
        driver.ask("fire-bare L 50 10", "fired")
        time.sleep(0.5)
        for run in range(args.runs):
            for who, command in (("click service", "fire"), ("bare virtual-pointer client", "fire-bare")):
                rows.append((run + 1, who, series(probe, driver, command, args.interval_ms, count)))
        version = subprocess.run(["sway", "--version"], capture_output=True, text=True).stdout.strip()
    finally:
        session.close()
    lines = ["# Click cadence through the wlroots virtual pointer (headless sway)", "",
             f"{time.strftime('%Y-%m-%d %H:%M')}, {os.cpu_count()} cores, {version} (headless back end, pixman "
             f"renderer); a native Wayland probe window; {count} clicks at {args.interval_ms} ms per series, the "
             "clients alternating; normal scheduling priority for all; load average at the end "
             f"{os.getloadavg()[0]:.1f} (other work on the machine included).", "",
             "| run | who | clicks | mean period ms | rate error % | |Δ| p50 ms | |Δ| p99 ms | |Δ| max ms | lost |",
             "|---:|---|---:|---:|---:|---:|---:|---:|---:|"]
    for run, who, r in rows:
        lines.append(f"| {run} | {who} | {r['clicks']} | {r['period']:.4f} | {r['error']:+.3f} | {r['p50']:.3f} | "
                     f"{r['p99']:.3f} | {r['max']:.3f} | {r['lost']} |")
    ours = [r for _, who, r in rows if who == "click service"]
    bare = [r for _, who, r in rows if who != "click service"]
    med = lambda rs, k: statistics.median(r[k] for r in rs)  # noqa: E731
    lines += ["", "Medians over the runs:", "",
              f"- click service: error {med(ours, 'error'):+.3f} %, |Δ| p50 {med(ours, 'p50'):.3f} ms, "
              f"p99 {med(ours, 'p99'):.3f} ms, lost {sum(r['lost'] for r in ours)}",
              f"- bare client: error {med(bare, 'error'):+.3f} %, |Δ| p50 {med(bare, 'p50'):.3f} ms, "
              f"p99 {med(bare, 'p99'):.3f} ms, lost {sum(r['lost'] for r in bare)}"]
    text = "\n".join(lines) + "\n"
    print(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
