"""Click cadence through the RemoteDesktop portal on a private headless KWin:
the click service (tests/wayland/portal_driver.cpp "fire": ticks on absolute
deadlines, events queued one in flight) beside the simplest portal client in
the same session ("fire-bare": each event a call waited for, on the same
deadlines), alternating, into a native Wayland probe window that stamps each
press on CLOCK_MONOTONIC.

  portal_cadence.py --driver PORTAL_DRIVER --probe WAYLAND_PROBE [--runs 3]
                    [--interval-ms 10] [--seconds 5] [--out FILE.md]

Mean period is the least-squares slope of press time over click number; |Δ|
is |period − interval| between successive presses; lost is the clicks sent
minus the presses received.
"""
import argparse
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "wayland"))
from kwin_session import KwinSession  # noqa: E402


def presses(probe, after):
    return [int(m.group(1)) for line in probe.output()[after:]
            for m in [re.match(r"press 1 (\d+)$", line)] if m]


def slope(times):
    n = len(times)
    xs = range(n)
    mx, my = (n - 1) / 2, sum(times) / n
    return sum((x - mx) * (t - my) for x, t in zip(xs, times)) / sum((x - mx) ** 2 for x in xs)


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def series(probe, driver, command, interval_ms, count):
    mark = len(probe.output())
    driver.ask(f"{command} L {interval_ms} {count}", "fired", timeout=count * interval_ms / 1000 + 30)
    # Until no more come: skipped ticks never do.
    seen = -1
    while len(presses(probe, mark)) != seen:
        seen = len(presses(probe, mark))
        time.sleep(0.5)
    t = presses(probe, mark)
    deltas = [abs((b - a) / 1e6 - interval_ms) for a, b in zip(t, t[1:])]
    period = slope(t) / 1e6 if len(t) > 2 else float("nan")
    return {"clicks": len(t), "period": period, "error": (period - interval_ms) / interval_ms * 100,
            "p50": percentile(deltas, 0.5), "p99": percentile(deltas, 0.99), "max": max(deltas),
            "lost": count - len(t)}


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
    session = KwinSession().start()
    rows = []
    try:
        probe = session.wayland_probe(args.probe)
        driver = session.driver(args.driver)
        if driver.ask("start", "", timeout=30) != "started":
            sys.exit("the click session did not start")
        driver.ask("fire L 50 10", "fired")  # the window has the pointer
        time.sleep(0.5)
        for run in range(args.runs):
            for who, command in (("click service", "fire"), ("bare portal client", "fire-bare")):
                rows.append((run + 1, who, series(probe, driver, command, args.interval_ms, count)))
    finally:
        session.close()
    lines = [f"# Click cadence through the RemoteDesktop portal (headless KWin)", "",
             f"{time.strftime('%Y-%m-%d %H:%M')}, {os.cpu_count()} cores, headless KWin 5.27 (virtual back end, "
             f"llvmpipe), portal 1.16 with KDE's back end 5.27; a native Wayland probe window; "
             f"{count} clicks at {args.interval_ms} ms per series, the two clients alternating; "
             "normal scheduling priority for all; load average at the end "
             f"{os.getloadavg()[0]:.1f} (other work on the machine included).", "",
             "KWin hands pointer events to a Wayland client once per frame, so the gaps between presses "
             "reach a frame's length for both clients alike; the comparison is the point, not the "
             "absolute jitter.", "",
             "| run | who | clicks | mean period ms | rate error % | |Δ| p50 ms | |Δ| p99 ms | |Δ| max ms | lost |",
             "|---:|---|---:|---:|---:|---:|---:|---:|---:|"]
    for run, who, r in rows:
        lines.append(f"| {run} | {who} | {r['clicks']} | {r['period']:.4f} | {r['error']:+.3f} | {r['p50']:.3f} | "
                     f"{r['p99']:.3f} | {r['max']:.3f} | {r['lost']} |")
    ours = [r for _, who, r in rows if who == "click service"]
    bare = [r for _, who, r in rows if who == "bare portal client"]
    med = lambda rs, k: statistics.median(r[k] for r in rs)  # noqa: E731
    lines += ["", "Medians over the runs, against the targets:", "",
              f"- mean error: {med(ours, 'error'):+.3f} % (target ±0.1 %): "
              f"{'met' if abs(med(ours, 'error')) <= 0.1 else 'NOT met'}",
              f"- p99 |Δ|: {med(ours, 'p99'):.3f} ms, {med(ours, 'p99') / med(bare, 'p99'):.2f} × the bare client's "
              f"{med(bare, 'p99'):.3f} ms (target 1.5 ×): "
              f"{'met' if med(ours, 'p99') <= 1.5 * med(bare, 'p99') else 'NOT met'}",
              f"- lost: {sum(r['lost'] for r in ours)} (bare client: {sum(r['lost'] for r in bare)})"]
    text = "\n".join(lines) + "\n"
    print(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
