"""Click cadence through the RemoteDesktop portal on a private headless KWin:
the click service (tests/wayland/portal_driver.cpp "fire": ticks on absolute
deadlines, events queued one in flight) beside the simplest portal client in
the same session ("fire-bare": each event a call waited for, on the same
deadlines), alternating, into a native Wayland probe window that stamps each
press on CLOCK_MONOTONIC. With --x11-probe, a second phase in the same
session: an XWayland probe window on top, into which the same two portal
clients and the X11 click service (XTest through XWayland, "fire-x11")
alternate, so that the two paths are compared into one window.

  portal_cadence.py --driver PORTAL_DRIVER --probe WAYLAND_PROBE [--x11-probe X11_PROBE]
                    [--runs 3] [--interval-ms 10] [--seconds 5] [--out FILE.md]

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
    """CLOCK_MONOTONIC ns of each left press (the X probe also gives the
    server's time before it)."""
    return [int(m.group(1)) for line in probe.output()[after:]
            for m in [re.match(r"press 1 (?:\d+ )?(\d+)$", line)] if m]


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
    parser.add_argument("--x11-probe")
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
                rows.append((run + 1, "Wayland", who, series(probe, driver, command, args.interval_ms, count)))
        if args.x11_probe:
            # The full-screen Wayland probe would stay above it.
            probe.stop()
            x_probe = session.xwayland_probe(args.x11_probe)
            # The pointer goes to a new window at its next motion: nudge it
            # and click until a click arrives.
            deadline = time.monotonic() + 10
            step = 1
            while not presses(x_probe, 0) and time.monotonic() < deadline:
                driver.ask(f"move {step} 0", "move")
                step = -step
                driver.ask("fire L 50 1", "fired")
                time.sleep(0.3)
            if not presses(x_probe, 0):
                sys.exit("the XWayland probe never got the pointer")
            time.sleep(0.5)
            clients = (("click service", "fire"), ("bare portal client", "fire-bare"),
                       ("X11 click service (XTest)", "fire-x11"))
            for run in range(args.runs):
                for who, command in clients:
                    rows.append((run + 1, "XWayland", who, series(x_probe, driver, command, args.interval_ms, count)))
    finally:
        session.close()
    lines = [f"# Click cadence through the RemoteDesktop portal (headless KWin)", "",
             f"{time.strftime('%Y-%m-%d %H:%M')}, {os.cpu_count()} cores, headless KWin 5.27 (virtual back end, "
             f"llvmpipe), portal 1.16 with KDE's back end 5.27; a native Wayland probe window, "
             f"{'then an XWayland one on top; ' if args.x11_probe else ''}"
             f"{count} clicks at {args.interval_ms} ms per series, the clients alternating in each window; "
             "normal scheduling priority for all; load average at the end "
             f"{os.getloadavg()[0]:.1f} (other work on the machine included).", "",
             "KWin hands pointer events to a Wayland client once per frame, so the gaps between presses "
             "reach a frame's length for both clients alike; the comparison is the point, not the "
             "absolute jitter.", "",
             "| window | run | who | clicks | mean period ms | rate error % | |Δ| p50 ms | |Δ| p99 ms | |Δ| max ms | lost |",
             "|---|---:|---|---:|---:|---:|---:|---:|---:|---:|"]
    for run, window, who, r in rows:
        lines.append(f"| {window} | {run} | {who} | {r['clicks']} | {r['period']:.4f} | {r['error']:+.3f} | {r['p50']:.3f} | "
                     f"{r['p99']:.3f} | {r['max']:.3f} | {r['lost']} |")
    ours = [r for _, window, who, r in rows if window == "Wayland" and who == "click service"]
    bare = [r for _, window, who, r in rows if window == "Wayland" and who == "bare portal client"]
    med = lambda rs, k: statistics.median(r[k] for r in rs)  # noqa: E731
    lines += ["", "Medians over the runs into the Wayland window, against the targets:", "",
              f"- mean error: {med(ours, 'error'):+.3f} % (target ±0.1 %): "
              f"{'met' if abs(med(ours, 'error')) <= 0.1 else 'NOT met'}",
              f"- p99 |Δ|: {med(ours, 'p99'):.3f} ms, {med(ours, 'p99') / med(bare, 'p99'):.2f} × the bare client's "
              f"{med(bare, 'p99'):.3f} ms (target 1.5 ×): "
              f"{'met' if med(ours, 'p99') <= 1.5 * med(bare, 'p99') else 'NOT met'}",
              f"- lost: {sum(r['lost'] for r in ours)} (bare client: {sum(r['lost'] for r in bare)})"]
    if args.x11_probe:
        lines += ["", "Medians over the runs into the XWayland window:", ""]
        for who in ("click service", "bare portal client", "X11 click service (XTest)"):
            rs = [r for _, window, w, r in rows if window == "XWayland" and w == who]
            lines.append(f"- {who}: error {med(rs, 'error'):+.3f} %, |Δ| p50 {med(rs, 'p50'):.3f} ms, "
                         f"p99 {med(rs, 'p99'):.3f} ms, lost {sum(r['lost'] for r in rs)}")
    text = "\n".join(lines) + "\n"
    print(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
