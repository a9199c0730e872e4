#!/usr/bin/env python3
"""Click cadence and hot-key latency benchmark.

Starts the real program under a private Xvfb with a prepared settings file and
records, in a probe window under the pointer, every key press on the display
(raw events) and every button press and release, each stamped with
CLOCK_MONOTONIC at receipt. Per condition (machine quiet; busy processes on
every core at normal priority, as a game keeps them; the same without the
right to real-time scheduling) it measures:

- latency: hot key to the first click, and in hold mode the stop's hot key to
  the button's release (no click after it), over --starts presses per channel,
  beside a bare responder (bench/hotkey_responder.cpp: a key grab answered by
  one XTest click) in the same run, the presses interleaved;
- cadence: each channel alone through its hot key at each interval, beside
  `xdotool click --repeat N --delay T` (the peer) and a bare sleep-to-deadline
  XTest loop (bench/reference_clicker.cpp, the reference, given the program's
  scheduling rights);
- both channels at once (10 and 10 ms, 10 and 16 ms, beeps on), each channel's
  cadence measured on its own button, and the program's CPU use;
- the idle CPU and wake-ups with both channels stopped.

The X server, the probe window and the waits are the X test harness's
(tests/support/x11); the probe, the responder and the reference are built
with the program (`cmake --build build`). Writes bench/results/cadence.md
(median of the runs, the targets checked, the load of each run) and
bench/results/cadence.png (periods over time, last run).

    bench/cadence.py [--build DIR] [--program PATH] [--runs 3] [--seconds 6] [--out DIR]
                     [--intervals 10,16,50,200] [--conditions quiet,loaded,loaded-without-realtime]
                     [--load N] [--load-intervals 10,16] [--starts 100] [--without-realtime]
                     [--series latency,cadence,both] [--keep] [--from-runs RUNS_JSON ...]

Not a test: the figures depend on the machine and its load.
"""

import argparse
import datetime
import platform
import random
import glob
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
RESULTS = os.path.join(HERE, "results")
sys.path.insert(0, os.path.join(REPO, "tests", "support", "x11"))
from harness import ClickProbe, LineReader, Session, TestFailure, wait_for  # noqa: E402

INTERVALS = [10, 16, 50, 200]
# Hot keys as rows of the key table, the keys xdotool presses, the X buttons.
CHANNELS = [
    {"name": "left", "row": 89, "key": "F8", "button": 1},
    {"name": "right", "row": 90, "key": "F9", "button": 3},
]
IDLE_SECONDS = 10.0
CLK_TCK = os.sysconf("SC_CLK_TCK")
PROBE_GEOMETRY = (400, 300, 400, 300)  # x y w h on a 1280x1024 screen


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def rt_allowed():
    return shutil.which("chrt") is not None and subprocess.run(
        ["chrt", "-f", "10", "true"], stderr=subprocess.DEVNULL).returncode == 0


def xdotool(session, *args, check=True):
    return subprocess.run(["xdotool", *args], env=session.env, check=check,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout


# --- CPU figures ---------------------------------------------------------------

def machine_sample():
    """(busy, total) jiffies of all CPUs together, from /proc/stat."""
    with open("/proc/stat") as f:
        v = [int(x) for x in f.readline().split()[1:]]
    total = sum(v[:8])
    return total - v[3] - v[4], total  # minus idle and iowait


def machine_busy_pct(a, b):
    busy, total = b[0] - a[0], b[1] - a[1]
    return 100.0 * busy / total if total else float("nan")


def tree_jiffies(pids):
    """utime+stime of the given processes and their waited-for children."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                v = f.read().rsplit(")", 1)[1].split()
            total += sum(int(x) for x in v[11:15])
        except (FileNotFoundError, ProcessLookupError, IndexError):
            pass
    return total


class LoadMeter:
    """The machine's load over a stretch: all CPUs in use (share of every core),
    the part used by others than this bench and what it started (other
    engineers' builds), and the one-minute load average at the start."""

    def __init__(self, session):
        self.session = session

    def _ours(self):
        return [os.getpid()] + [p.pid for p in self.session._procs if p.poll() is None]

    def start(self):
        return (machine_sample(), tree_jiffies(self._ours()), os.getloadavg()[0])

    def stop(self, begin):
        m0, ours0, loadavg = begin
        m1, ours1 = machine_sample(), tree_jiffies(self._ours())
        total = m1[1] - m0[1]
        busy = machine_busy_pct(m0, m1)
        others = 100.0 * ((m1[0] - m0[0]) - (ours1 - ours0)) / total if total else float("nan")
        return {"machine_busy_pct": busy, "others_busy_pct": max(0.0, others), "loadavg": loadavg}


def cpu_sample(pid):
    """(utime+stime seconds from /proc/pid/stat, run time seconds summed over the
    threads' schedstat, context switches summed over the threads)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime (fields 14, 15)
    run_ns, switches = 0, 0
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(task + "/schedstat") as f:
                run_ns += int(f.read().split()[0])
            with open(task + "/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[-1])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return ticks / CLK_TCK, run_ns / 1e9, switches, time.monotonic(), machine_sample()


def cpu_between(a, b):
    wall = b[3] - a[3]
    return {
        "cpu_stat_pct": 100.0 * (b[0] - a[0]) / wall,
        "cpu_sched_pct": 100.0 * (b[1] - a[1]) / wall,
        "wakeups_per_s": (b[2] - a[2]) / wall,
        "wall_s": wall,
        "machine_busy_pct": machine_busy_pct(a[4], b[4]),
    }


# --- probe log -------------------------------------------------------------------

def read_presses(probe, button, since_ns):
    """(monotonic ns at receipt, X server ms) of the presses since `since_ns`."""
    return [(mono, server) for kind, _, server, mono in probe.timed_events(button)
            if kind == "press" and mono >= since_ns]


def percentile(sorted_values, q):
    if not sorted_values:
        return float("nan")
    k = (len(sorted_values) - 1) * q
    lo = int(k)
    hi = min(lo + 1, len(sorted_values) - 1)
    return sorted_values[lo] + (sorted_values[hi] - sorted_values[lo]) * (k - lo)


def cadence(presses, interval_ms, stop_sent_ns=None):
    """Figures of one series of presses (monotonic ns, server ms)."""
    n = len(presses)
    res = {"clicks": n}
    if n < 3:
        res.update(mean_ms=float("nan"), rate_err_pct=float("nan"), p50=float("nan"),
                   p99=float("nan"), max=float("nan"), lost=None, mean_server_ms=float("nan"),
                   periods=[])
        return res
    t = [p[0] for p in presses]
    periods = [(b - a) / 1e6 for a, b in zip(t, t[1:])]
    span_ms = (t[-1] - t[0]) / 1e6
    # Mean period: least-squares slope of arrival time over click number, so
    # that the jitter of the first and the last click does not weigh more
    # than any other (on a 5 s run, 2.5 ms at one end alone is 0.05 %).
    xm = (n - 1) / 2
    ym = sum(t) / n
    mean = sum((i - xm) * (ti - ym) for i, ti in enumerate(t)) / sum((i - xm) ** 2 for i in range(n)) / 1e6
    dev = sorted(abs(p - interval_ms) for p in periods)
    expected = round(span_ms / interval_ms) + 1
    # Ticks due before the stop was even sent, after the last press received.
    if stop_sent_ns is not None and stop_sent_ns > t[-1]:
        expected += int((stop_sent_ns - t[-1]) / 1e6 // interval_ms)
    server_span = presses[-1][1] - presses[0][1]
    res.update(
        mean_ms=mean,
        rate_err_pct=100.0 * (mean - interval_ms) / interval_ms,
        p50=percentile(dev, 0.50),
        p99=percentile(dev, 0.99),
        max=dev[-1],
        lost=expected - n,
        mean_server_ms=server_span / (n - 1),
        periods=[((a - t[0]) / 1e9, p) for a, p in zip(t[1:], periods)],
    )
    return res


# --- one run ---------------------------------------------------------------------

# The bare responders' keys and button: the program reacts to neither.
RESPONDER_CLICK = {"key": "F10", "button": 2}
RESPONDER_HOLD = {"key": "F11", "button": 2}
LATENCY_INTERVAL = 1000  # ms: no tick of its own between a start and its stop
# Conditions: (busy processes on every core, the program's right to real-time scheduling).
CONDITIONS = {
    "quiet": (False, True),
    "loaded": (True, True),
    "loaded-without-realtime": (True, False),
}


def settings(interval_left, interval_right=None, hold_right=False, beep=False):
    return {
        "DisabledLeft": 0,
        "DisabledRight": 0,
        "ButtonNr": CHANNELS[0]["row"],
        "RightButtonNr": CHANNELS[1]["row"],
        "LeftButtonHold": 0,
        "RightButtonHold": 1 if hold_right else 0,
        "KeyBoardButtonNr": 0,
        "IntervalLeft": interval_left,
        "IntervalRight": interval_right or interval_left,
        "Beep": 1 if beep else 0,
        "Minimized": 0,
        "LeftButtonSpecialKey": 0,
        "RightButtonSpecialKey": 0,
    }


def start_program(session, launcher):
    """Starts the program with the settings written last; returns it once its
    window shows."""
    app = session.spawn([*launcher, session.program], cwd=session.app_dir)
    try:
        wait_for(lambda: app.poll() is not None or session.find_window(r"^Pulsator 1\.04$"), 20,
                 "the program's window")
    except TestFailure:
        pass
    if app.poll() is not None or not session.find_window(r"^Pulsator 1\.04$"):
        sys.exit("the program did not show its window:\n" + session.diagnostics())
    time.sleep(1.0)  # start-up ends with the hot-key registration
    return app


def point_at_probe(session, probe):
    session.move_pointer(*probe.center)
    loc = xdotool(session, "getmouselocation", "--shell")
    wid = dict(l.split("=", 1) for l in loc.split() if "=" in l).get("WINDOW")
    if wid != str(probe.window):
        log(f"warning: pointer is over window {wid}, not the probe {probe.window}")


def keycode(session, key):
    code, out = session.run([session.probe_exe, "keycode", key])
    if code != 0:
        sys.exit(f"no key code for {key}")
    return int(out.split()[1])


def probe_log(probe, since_ns):
    """(kind, key code or button, monotonic ns) of the probe's lines since `since_ns`."""
    out = []
    for line in probe.reader.snapshot():
        p = line.split()
        if len(p) == 3 and p[0] == "rawkey" and int(p[2]) >= since_ns:
            out.append(("key", int(p[1]), int(p[2])))
        elif len(p) == 4 and p[0] in ("press", "release") and int(p[3]) >= since_ns:
            out.append((p[0], int(p[1]), int(p[3])))
    return out


def latencies(events, code, button, toggles, hold):
    """From each press of key `code` to the button's answer. A start (every
    press, or every other one where the key toggles) answers with the button's
    press; a stop in hold mode with its release. Presses of the button after a
    stop (after its release in hold mode), before the next key, are counted."""
    keys = [t for kind, c, t in events if kind == "key" and c == code]
    every_key = [t for kind, c, t in events if kind == "key"]
    starts, stops, missing, after_stop = [], [], 0, 0
    for i, t in enumerate(keys):
        # Until the next press of any key (another key's answer may share the button).
        end = next((u for u in every_key if u > t), float("inf"))
        stop = toggles and i % 2 == 1
        if stop and not hold:
            after_stop += sum(1 for kind, b, u in events if kind == "press" and b == button and t < u < end)
            continue
        answer = "release" if stop else "press"
        got = [u for kind, b, u in events if kind == answer and b == button and t <= u < end]
        if not got:
            missing += 1
            continue
        (stops if stop else starts).append((got[0] - t) / 1e6)
        if stop:
            after_stop += sum(1 for kind, b, u in events
                              if kind == "press" and b == button and got[0] < u < end)
    return {"start": starts, "stop": stops, "missing": missing, "after_stop": after_stop}


def latency_figures(samples):
    v = sorted(samples)
    if not v:
        return {"n": 0, "p50": float("nan"), "p90": float("nan"), "p99": float("nan"),
                "max": float("nan")}
    return {"n": len(v), "p50": percentile(v, 0.5), "p90": percentile(v, 0.9),
            "p99": percentile(v, 0.99), "max": v[-1]}


def run_latency(session, probe, launcher, starts, run_no, meter):
    """The left channel clicks, the right one holds its button; a click
    responder and a hold responder answer keys of their own. One round presses
    each once (twice for a start and a stop), in random order with random
    pauses, so that load and the machine's periodic stalls fall on all alike."""
    session.write_settings(settings(LATENCY_INTERVAL, hold_right=True))
    app = start_program(session, launcher)
    responders = []
    try:
        for r, mode in ((RESPONDER_CLICK, []), (RESPONDER_HOLD, ["hold"])):
            proc = session.spawn([session.responder_exe, r["key"], str(r["button"]), *mode], capture=True)
            reader = LineReader(proc)
            wait_for(lambda: "ready" in reader.snapshot() or proc.poll() is not None, 10, "the responder")
            if proc.poll() is not None:
                sys.exit("the hot-key responder did not start:\n" + session.diagnostics())
            responders.append(proc)
        point_at_probe(session, probe)
        log(f"run {run_no}: latency, {starts} starts per channel")
        codes = {k: keycode(session, k) for k in ("F8", "F9", RESPONDER_CLICK["key"], RESPONDER_HOLD["key"])}
        since = time.monotonic_ns()
        a = cpu_sample(app.pid)
        m = meter.start()
        for _ in range(starts):
            order = ["F8", "F9", RESPONDER_CLICK["key"], RESPONDER_HOLD["key"]]
            random.shuffle(order)
            for key in order:
                presses = 1 if key == RESPONDER_CLICK["key"] else 2
                for _ in range(presses):
                    xdotool(session, "key", key)
                    time.sleep(random.uniform(0.03, 0.06))
        load = meter.stop(m)
        cpu = cpu_between(a, cpu_sample(app.pid))
        time.sleep(0.2)
        events = probe_log(probe, since)
    finally:
        for proc in responders:
            session.end(proc)
        session.end(app)
    res = {
        "ours/left": latencies(events, codes["F8"], 1, toggles=True, hold=False),
        "ours/right": latencies(events, codes["F9"], 3, toggles=True, hold=True),
        "bare/click": latencies(events, codes[RESPONDER_CLICK["key"]], 2, toggles=False, hold=False),
        "bare/hold": latencies(events, codes[RESPONDER_HOLD["key"]], 2, toggles=True, hold=True),
        "cpu": cpu,
    }
    res.update(load)
    return res


def run_channel(session, probe, app, ch, interval, seconds, meter):
    since = time.monotonic_ns()
    a = cpu_sample(app.pid)
    m = meter.start()
    xdotool(session, "key", ch["key"])
    time.sleep(seconds)
    stop_sent = time.monotonic_ns()
    xdotool(session, "key", ch["key"])
    b = cpu_sample(app.pid)
    load = meter.stop(m)
    time.sleep(0.3 + 2 * interval / 1000)
    presses = read_presses(probe, ch["button"], since)
    presses = [p for p in presses if p[0] <= stop_sent + 200_000_000]
    fig = cadence(presses, interval, stop_sent)
    fig.update(cpu_between(a, b))
    fig.update(load)
    return fig


def run_cadence(session, probe, launcher, intervals, seconds, run_no, reference_rt, meter, idle):
    result = {"ours": {}, "peer": {}, "reference": {}, "idle": None}
    for interval in intervals:
        session.write_settings(settings(interval))
        app = start_program(session, launcher)
        try:
            point_at_probe(session, probe)
            if idle:
                log(f"run {run_no}: idle {IDLE_SECONDS:.0f} s")
                a = cpu_sample(app.pid)
                m = meter.start()
                time.sleep(IDLE_SECONDS)
                result["idle"] = cpu_between(a, cpu_sample(app.pid))
                result["idle"].update(meter.stop(m))
                idle = False
            for ch in CHANNELS:
                log(f"run {run_no}: ours {ch['name']} {interval} ms")
                result["ours"][f"{ch['name']}/{interval}"] = run_channel(
                    session, probe, app, ch, interval, seconds, meter)
        finally:
            session.end(app)
        # The peer: xdotool's own repeat loop, for the same stretch of time.
        log(f"run {run_no}: peer {interval} ms")
        repeat = int(seconds * 1000 // interval) + 1
        since = time.monotonic_ns()
        m = meter.start()
        peer = session.spawn(["xdotool", "click", "--repeat", str(repeat), "--delay", str(interval), "1"])
        _, status, usage = os.wait4(peer.pid, 0)
        peer.returncode = os.waitstatus_to_exitcode(status)
        wall = (time.monotonic_ns() - since) / 1e9
        load = meter.stop(m)
        time.sleep(0.3)
        fig = cadence(read_presses(probe, 1, since), interval)
        fig.update(cpu_stat_pct=100.0 * (usage.ru_utime + usage.ru_stime) / wall,
                   cpu_sched_pct=float("nan"), wall_s=wall, sent=repeat)
        fig.update(load)
        result["peer"][str(interval)] = fig
        # The reference: a bare sleep-to-deadline loop, with the program's rights.
        log(f"run {run_no}: reference {interval} ms")
        since = time.monotonic_ns()
        m = meter.start()
        rt = ["chrt", "-r", "1"] if reference_rt else []
        subprocess.run([*rt, session.reference_exe, "1", str(repeat), str(interval)],
                       env=session.env, check=True)
        load = meter.stop(m)
        time.sleep(0.3)
        fig = cadence(read_presses(probe, 1, since), interval)
        fig.update(load)
        result["reference"][str(interval)] = fig
    return result


BOTH = [(10, 10), (10, 16)]


def run_both(session, probe, launcher, seconds, run_no, meter):
    """Both channels at once, beeps on: the right one starts while the left one
    runs, so its start's beeps and blinks fall among the left one's ticks."""
    result = {}
    for left_ms, right_ms in BOTH:
        session.write_settings(settings(left_ms, right_ms, beep=True))
        app = start_program(session, launcher)
        try:
            point_at_probe(session, probe)
            log(f"run {run_no}: both channels, {left_ms} and {right_ms} ms")
            since = time.monotonic_ns()
            xdotool(session, "key", CHANNELS[0]["key"])
            time.sleep(0.05)
            both_since = time.monotonic_ns()
            a = cpu_sample(app.pid)
            m = meter.start()
            xdotool(session, "key", CHANNELS[1]["key"])
            time.sleep(seconds)
            stop_sent = time.monotonic_ns()
            xdotool(session, "key", CHANNELS[1]["key"])
            b = cpu_sample(app.pid)
            load = meter.stop(m)
            xdotool(session, "key", CHANNELS[0]["key"])
            time.sleep(0.3 + 2 * max(left_ms, right_ms) / 1000)
        finally:
            session.end(app)
        cpu = cpu_between(a, b)
        for ch, interval in zip(CHANNELS, (left_ms, right_ms)):
            presses = read_presses(probe, ch["button"], both_since if ch is CHANNELS[0] else since)
            presses = [p for p in presses if p[0] <= stop_sent]
            fig = cadence(presses, interval, stop_sent if ch is CHANNELS[1] else None)
            fig.update(cpu)
            fig.update(load)
            result[f"{left_ms}+{right_ms}/{ch['name']}"] = fig
    return result


def run_condition(session, probe, args, name, run_no, meter):
    loaded, realtime = CONDITIONS[name]
    realtime = realtime and not args.without_realtime and rt_allowed()
    # Root may schedule itself real-time; without CAP_SYS_NICE it cannot, and
    # with no system bus in the bench's environment there is no broker to ask.
    launcher = [] if realtime else ["setpriv", "--bounding-set", "-sys_nice"]
    busy = []
    if loaded:
        log(f"run {run_no}: {args.load} busy processes")
        busy = [session.spawn([sys.executable, "-c", "while True: pass"]) for _ in range(args.load)]
    try:
        tag = f"{run_no} {name}"
        res = {"realtime": realtime, "load_processes": len(busy)}
        if "latency" in args.series:
            res["latency"] = run_latency(session, probe, launcher, args.starts, tag, meter)
        intervals = INTERVALS if not loaded else [int(v) for v in args.load_intervals.split(",")]
        res["intervals"] = intervals if "cadence" in args.series else []
        if "cadence" in args.series:
            res.update(run_cadence(session, probe, launcher, intervals, args.seconds, tag, realtime,
                                   meter, idle=not loaded))
        if "both" in args.series:
            res["both"] = run_both(session, probe, launcher, args.seconds, tag, meter)
    finally:
        for proc in busy:
            session.end(proc)
    return res


# --- report ------------------------------------------------------------------------

def median_of(runs, path, key):
    vals = []
    for r in runs:
        node = r
        try:
            for p in path:
                node = node[p]
        except (KeyError, TypeError):
            continue
        v = node.get(key)
        if v is not None and v == v:
            vals.append(v)
    return statistics.median(vals) if vals else float("nan")


def fmt(v, form):
    if v is None or v != v:
        return "–"
    return format(v, form)


def load_note(runs, path):
    """The machine's load during that measurement in each run: all CPUs / others."""
    parts = []
    for r in runs:
        node = r
        try:
            for p in path:
                node = node[p]
        except (KeyError, TypeError):
            continue
        parts.append(f"{fmt(node.get('machine_busy_pct'), '.0f')}/{fmt(node.get('others_busy_pct'), '.0f')}")
    return " ".join(parts)


def latency_table(runs, cond):
    rows = ["| who | what | n | p50 ms | p90 ms | p99 ms | max ms | no answer | clicks after stop |"
            " load % (all/others, per run) |",
            "|---|---|---:|---:|---:|---:|---:|---:|---:|---|"]
    series = [("ours, left (click)", "ours/left", "start"),
              ("ours, left (click)", "ours/left", "stop"),
              ("bare responder (click)", "bare/click", "start"),
              ("ours, right (hold)", "ours/right", "start"),
              ("ours, right (hold)", "ours/right", "stop"),
              ("bare responder (hold)", "bare/hold", "start"),
              ("bare responder (hold)", "bare/hold", "stop")]
    for label, key, what in series:
        figs = [latency_figures(r[cond]["latency"][key][what]) for r in runs]
        m = lambda k: statistics.median(f[k] for f in figs) if figs else float("nan")
        missing = statistics.median(r[cond]["latency"][key]["missing"] for r in runs)
        after = (statistics.median(r[cond]["latency"][key]["after_stop"] for r in runs)
                 if what == "stop" else None)
        rows.append(f"| {label} | {what} | {fmt(m('n'), '.0f')} | {fmt(m('p50'), '.3f')} "
                    f"| {fmt(m('p90'), '.3f')} | {fmt(m('p99'), '.3f')} | {fmt(m('max'), '.3f')} "
                    f"| {fmt(missing, '.0f')} | {fmt(after, '.0f') if after is not None else '–'} | {load_note(runs, (cond, 'latency'))} |")
    return "\n".join(rows)


def cadence_table(runs, cond):
    head = ("| interval | who | clicks | mean period ms | rate error % | |Δ| p50 ms | |Δ| p99 ms "
            "| |Δ| max ms | lost | CPU % (stat) | CPU % (sched) | load % (all/others, per run) |")
    rule = "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"
    rows = [head, rule]
    for interval in runs[0][cond]["intervals"]:
        series = [(f"ours, {ch['name']}", (cond, "ours", f"{ch['name']}/{interval}")) for ch in CHANNELS]
        series.append(("peer (xdotool)", (cond, "peer", str(interval))))
        series.append(("reference", (cond, "reference", str(interval))))
        for label, path in series:
            rows.append(row(runs, path, f"{interval} ms", label))
    return "\n".join(rows)


def row(runs, path, first, label):
    m = lambda k: median_of(runs, path, k)
    return (f"| {first} | {label} | {fmt(m('clicks'), '.0f')} | {fmt(m('mean_ms'), '.4f')} "
            f"| {fmt(m('rate_err_pct'), '+.3f')} | {fmt(m('p50'), '.3f')} | {fmt(m('p99'), '.3f')} "
            f"| {fmt(m('max'), '.3f')} | {fmt(m('lost'), '.0f')} | {fmt(m('cpu_stat_pct'), '.2f')} "
            f"| {fmt(m('cpu_sched_pct'), '.3f')} | {load_note(runs, path)} |")


def both_table(runs, cond):
    head = ("| intervals | channel | clicks | mean period ms | rate error % | |Δ| p50 ms | |Δ| p99 ms "
            "| |Δ| max ms | lost | CPU % (stat, program) | CPU % (sched) | load % (all/others, per run) |")
    rows = [head, "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"]
    for left_ms, right_ms in BOTH:
        for ch in CHANNELS:
            rows.append(row(runs, (cond, "both", f"{left_ms}+{right_ms}/{ch['name']}"),
                            f"{left_ms} + {right_ms} ms", ch["name"]))
    return "\n".join(rows)


def idle_line(runs, cond):
    idle = [r[cond]["idle"] for r in runs if r[cond].get("idle")]
    if not idle:
        return ""
    return (f"Idle, both channels stopped, window shown, {IDLE_SECONDS:.0f} s: "
            f"CPU {fmt(statistics.median(i['cpu_stat_pct'] for i in idle), '.2f')} % "
            f"(/proc stat), {fmt(statistics.median(i['cpu_sched_pct'] for i in idle), '.3f')} % "
            f"(scheduler run time), "
            f"{fmt(statistics.median(i['wakeups_per_s'] for i in idle), '.1f')} wake-ups/s "
            f"(context switches of all threads).")


def verdict(ok):
    return "met" if ok else "NOT met"


def targets(runs, cond):
    """The targets, as ratios to the reference in the same run (medians of the runs)."""
    out = []
    lat = lambda key, what, q: statistics.median(
        latency_figures(r[cond]["latency"][key][what])[q] for r in runs)
    have = runs[0][cond]
    for ours, bare, what, label in () if "latency" not in have else (
                                    ("ours/left", "bare/click", "start", "start, left (click)"),
                                    ("ours/right", "bare/hold", "start", "start, right (hold)"),
                                    ("ours/right", "bare/hold", "stop", "stop, right (hold)")):
        d50 = lat(ours, what, "p50") - lat(bare, what, "p50")
        d90 = lat(ours, what, "p90") - lat(bare, what, "p90")
        out.append(f"- latency, {label}: p50 {d50:+.3f} ms and p90 {d90:+.3f} ms beside the bare "
                   f"responder (targets +0.1 / +0.3 ms): {verdict(d50 <= 0.1 and d90 <= 0.3)}")
    intervals = runs[0][cond]["intervals"]
    if 10 in intervals:
        for ch in CHANNELS:
            ratio = statistics.median(r[cond]["ours"][f"{ch['name']}/10"]["p99"]
                                      / r[cond]["reference"]["10"]["p99"] for r in runs)
            out.append(f"- cadence at 10 ms, {ch['name']}: p99 {ratio:.2f} × the reference's "
                       f"(target 1.25): {verdict(ratio <= 1.25)}")
    for left_ms, right_ms in BOTH if "both" in have else ():
        for ch, interval in zip(CHANNELS, (left_ms, right_ms)):
            single = f"{ch['name']}/{interval}"
            if interval not in intervals:
                continue
            key = f"{left_ms}+{right_ms}/{ch['name']}"
            err = statistics.median(r[cond]["both"][key]["rate_err_pct"] for r in runs)
            ratio = statistics.median(r[cond]["both"][key]["p99"] / r[cond]["ours"][single]["p99"]
                                      for r in runs)
            out.append(f"- both channels {left_ms} + {right_ms} ms, {ch['name']}: mean error "
                       f"{err:+.3f} % (target ±0.05 %), p99 {ratio:.2f} × alone (target 1.25): "
                       f"{verdict(abs(err) <= 0.05 and ratio <= 1.25)}")
    if "both" in have:
        cpu = statistics.median(r[cond]["both"]["10+10/left"]["cpu_stat_pct"] for r in runs)
        wake = statistics.median(r[cond]["both"]["10+10/left"]["wakeups_per_s"] for r in runs)
        out.append(f"- CPU with both channels at 10 ms: {cpu:.2f} % of a core, {wake:.0f} wake-ups/s "
                   f"(200 ticks/s) (target under 2 %): {verdict(cpu < 2)}")
    idle = [r[cond]["idle"] for r in runs if r[cond].get("idle")]
    if idle:
        c = statistics.median(i["cpu_stat_pct"] for i in idle)
        w = statistics.median(i["wakeups_per_s"] for i in idle)
        out.append(f"- idle: {c:.2f} % CPU, {w:.1f} wake-ups/s (target 0 and none): "
                   f"{verdict(c == 0 and w == 0)}")
    return out


CONDITION_TEXT = {
    "quiet": "machine otherwise quiet",
    "loaded": "busy processes on every core at normal priority (a game's load)",
    "loaded-without-realtime": "busy processes on every core, the program and the reference "
                               "without the right to real-time scheduling",
}


def report(runs, conditions, args, rt_probe, stamp):
    text = [
        "# Click cadence and hot-key latency",
        "",
        f"{stamp}, {os.cpu_count()} cores ({platform.machine()}, {platform.release()}), Xvfb; "
        f"median of {len(runs)} runs; {args.seconds:g} s per cadence series, {args.starts} starts "
        f"per channel for the latency; X server and probe at "
        f"{'real-time (SCHED_FIFO 10)' if rt_probe else 'normal'} priority. Times are when the "
        "probe window received each key press (raw event) and each button press or release "
        "(CLOCK_MONOTONIC). Mean period is the least-squares slope of arrival time over click "
        "number; |Δ| is |period − interval|; lost is the clicks expected at the nominal rate "
        "minus those received. Latency: from the hot key's press to the first click's press "
        "(start), and in hold mode from the stop's hot key to the button's release (stop); the "
        "bare responder (bench/hotkey_responder.cpp, normal priority as our UI thread has while "
        "no channel runs) grabs a key of its own and answers each press with one XTest click, its "
        "presses interleaved with ours in random order. The reference (bench/reference_clicker.cpp) "
        "is a bare sleep-to-deadline XTest loop given the program's scheduling rights (SCHED_RR 1 "
        "where the program may take it). Load is the share of both cores in use during the "
        "measurement in each run: by anything / by others than the bench and what it started "
        f"(other builds on the machine). Loaded: {args.load} busy processes at normal priority.",
        "",
    ]
    for cond in conditions:
        rt = runs[0][cond]["realtime"]
        text += [
            f"## {cond}: {CONDITION_TEXT[cond]}",
            "",
            f"The program {'with' if rt else 'without'} the right to real-time scheduling.",
            "",
            "Targets:",
            "",
            *targets(runs, cond),
            "",
        ]
        have = runs[0][cond]
        if "latency" in have:
            text += ["Latency:", "", latency_table(runs, cond), ""]
        if have["intervals"]:
            text += ["Cadence, one channel at a time:", "", cadence_table(runs, cond), ""]
        if "both" in have:
            text += ["Both channels at once (the right one started while the left one runs, "
                     "beeps on):", "", both_table(runs, cond), ""]
        line = idle_line(runs, cond)
        if line:
            text += [line, ""]
    text += ["![periods over time](cadence.png)", ""]
    return "\n".join(text)


def others_load(res):
    """The mean load from others than the bench over a condition's measurements."""
    vals = [res["latency"]["others_busy_pct"]] if "latency" in res else []
    for part in ("ours", "reference", "both"):
        vals += [v["others_busy_pct"] for v in res.get(part, {}).values()]
    return statistics.mean(vals) if vals else float("nan")


def least_disturbed(all_runs, conditions, count):
    """Per condition, the `count` runs other work disturbed least, and a note
    that says which were taken."""
    picked = {}
    for c in conditions:
        ranked = sorted(range(len(all_runs)), key=lambda i: others_load(all_runs[i][c]))
        picked[c] = sorted(ranked[:count])
    runs = [{c: all_runs[picked[c][k]][c] for c in conditions} for k in range(count)]
    note = (f"Of {len(all_runs)} runs, each condition's figures are the median of the {count} runs "
            "that other work on the machine disturbed least (the mean load from others over the "
            "condition's measurements): "
            + "; ".join(f"{c}: runs {', '.join(str(i + 1) for i in picked[c])} (others "
                        + ", ".join(f"{others_load(all_runs[i][c]):.0f}" for i in picked[c])
                        + " %; all runs " + ", ".join(f"{others_load(r[c]):.0f}" for r in all_runs)
                        + " %)" for c in conditions) + ".")
    return runs, note


def plot(runs, conditions, path, workdir):
    """Periods over time at 10 ms: the left channel, xdotool and the reference
    of the run with the median p99, per condition; and both channels at once."""
    data = os.path.join(workdir, "periods.dat")
    panels = []
    with open(data, "w") as f:
        index = 0

        def block(series):
            nonlocal index
            for t, p in series["periods"]:
                f.write(f"{t:.6f} {p:.6f}\n")
            f.write("\n\n")
            index += 1
            return index - 1

        for cond in conditions:
            if 10 not in runs[0][cond]["intervals"]:
                continue
            ranked = sorted(runs, key=lambda r: r[cond]["ours"]["left/10"]["p99"])
            r = ranked[len(ranked) // 2][cond]
            panels.append((f"{cond}: one channel at 10 ms", [
                (block(r["ours"]["left/10"]), "Pulsator (left)", "#1f77b4"),
                (block(r["peer"]["10"]), "xdotool", "#d62728"),
                (block(r["reference"]["10"]), "reference", "#2ca02c")]))
        for cond in conditions:
            ranked = sorted(runs, key=lambda r: r[cond]["both"]["10+10/left"]["p99"])
            r = ranked[len(ranked) // 2][cond]
            panels.append((f"{cond}: both channels at 10 ms", [
                (block(r["both"]["10+10/left"]), "Pulsator left", "#1f77b4"),
                (block(r["both"]["10+10/right"]), "Pulsator right", "#ff7f0e")]))
    cols = 2
    rows = (len(panels) + cols - 1) // cols
    script = [
        f"set terminal pngcairo size 1400,{420 * rows} font 'Liberation Sans,10'",
        f"set output '{path}'",
        f"set multiplot layout {rows},{cols} title 'Period between successive clicks at 10 ms "
        "(run with the median p99 of each series)'",
        "set xlabel 'time since first click (s)'",
        "set ylabel 'period (ms)'",
        "set key top right",
        "set grid",
        "set yrange [7:13]",
    ]
    for title, series in panels:
        plots = [f"'{data}' index {i} with points pt 7 ps 0.3 lc rgb '{c}' title '{t}'"
                 for i, t, c in series]
        script += [f"set title '{title}'", "plot " + ", ".join(plots) + ", 10 with lines lc rgb 'black' dt 2 title 'interval'"]
    script.append("unset multiplot")
    subprocess.run(["gnuplot"], input="\n".join(script), text=True, check=True)


def write_report(runs, conditions, args, rt_probe, out, workdir, note=None, when=None):
    os.makedirs(out, exist_ok=True)
    stamp = (when or datetime.datetime.now()).strftime("%Y-%m-%d %H:%M")
    md = report(runs, conditions, args, rt_probe, stamp)
    if note:
        head, rest = md.split("\n\n", 2)[:2], md.split("\n\n", 2)[2]
        md = "\n\n".join([*head, note, rest])
    with open(os.path.join(out, "cadence.md"), "w") as f:
        f.write(md)
    if shutil.which("gnuplot") and args.series == "latency,cadence,both":
        plot(runs, conditions, os.path.join(out, "cadence.png"), workdir)
    else:
        log("no plot (gnuplot is missing, scripts/install_deps.sh --bench, or not every series)")
    print(md)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(REPO, "build"),
                    help="the native build with the program, the probe, the responder and the "
                         "reference (default: %(default)s)")
    ap.add_argument("--program", help="the program to measure (default: the build's)")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=6.0, help="run time of each cadence series (>= 5)")
    ap.add_argument("--starts", type=int, default=100, help="hot-key starts per channel (latency)")
    ap.add_argument("--no-rt-probe", dest="rt_probe", action="store_false",
                    help="run the X server and the probe at normal priority")
    ap.add_argument("--out", default=RESULTS, help="folder for cadence.md and cadence.png")
    ap.add_argument("--keep", action="store_true", help="keep the temporary folder and raw data")
    ap.add_argument("--intervals", default=",".join(map(str, INTERVALS)),
                    help="intervals in ms, machine quiet (default: %(default)s)")
    ap.add_argument("--load-intervals", default="10,16",
                    help="intervals in ms under load (default: %(default)s)")
    ap.add_argument("--conditions", default=",".join(CONDITIONS),
                    help="which of %(default)s to measure")
    ap.add_argument("--load", type=int, default=os.cpu_count(),
                    help="busy processes in the loaded conditions (default: one per core, %(default)s)")
    ap.add_argument("--series", default="latency,cadence,both",
                    help="which series to measure (default: %(default)s; the report needs all)")
    ap.add_argument("--from-runs", nargs="+", metavar="RUNS_JSON",
                    help="measure nothing: report the runs.json files of earlier runs (--keep), "
                         "per condition the median of the --runs runs least disturbed by others")
    ap.add_argument("--without-realtime", action="store_true",
                    help="start the program without the right to real-time scheduling in every "
                         "condition (as an ordinary user with no real-time broker)")
    args = ap.parse_args()
    INTERVALS[:] = [int(v) for v in args.intervals.split(",")]
    conditions = [c for c in args.conditions.split(",") if c]
    for c in conditions:
        if c not in CONDITIONS:
            sys.exit(f"unknown condition {c}: one of {', '.join(CONDITIONS)}")
    if args.from_runs:
        all_runs = []
        for path in args.from_runs:
            with open(path) as f:
                all_runs += json.load(f)
        conditions = [c for c in conditions if all(c in r for r in all_runs)]
        runs, note = least_disturbed(all_runs, conditions, min(args.runs, len(all_runs)))
        # Measured when the last of the files was written.
        when = datetime.datetime.fromtimestamp(max(os.path.getmtime(p) for p in args.from_runs))
        workdir = tempfile.mkdtemp(prefix="cadence-")
        try:
            write_report(runs, conditions, args, rt_allowed(), args.out, workdir, note, when)
        finally:
            shutil.rmtree(workdir, ignore_errors=True)
        return
    build = os.path.abspath(args.build)
    program = os.path.abspath(args.program or os.path.join(build, "src", "platform", "linux", "pulsator"))
    probe_exe = os.path.join(build, "tests", "support", "x11", "x11_probe")
    reference_exe = os.path.join(build, "bench", "reference_clicker")
    responder_exe = os.path.join(build, "bench", "hotkey_responder")
    for exe in (program, probe_exe, reference_exe, responder_exe):
        if not os.access(exe, os.X_OK):
            sys.exit(f"{exe} is missing: build first (cmake -S . -B {args.build} && "
                     f"cmake --build {args.build} -j2)")
    log(f"program: {program}")

    workdir = tempfile.mkdtemp(prefix="cadence-")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    # The measuring chain (X server and probe) may run at real-time priority, so
    # that its own scheduling delays stay out of the figures; the program and
    # the peer run as usual.
    rt = ["chrt", "-f", "10"] if args.rt_probe and rt_allowed() else []
    if args.rt_probe and not rt:
        log("warning: no real-time priority for the X server and the probe")
    try:
        with Session(program, probe_exe, screen="1280x1024x24", x_prefix=rt) as session:
            session.reference_exe = reference_exe
            session.responder_exe = responder_exe
            home = os.path.join(session.dir, "home")
            os.makedirs(home)
            session.env["HOME"] = home
            probe = ClickProbe(session, *PROBE_GEOMETRY, keep_above=True, prefix=rt)
            meter = LoadMeter(session)
            runs = []
            for i in range(1, args.runs + 1):
                runs.append({c: run_condition(session, probe, args, c, i, meter) for c in conditions})
                with open(os.path.join(workdir, "runs.json"), "w") as f:
                    json.dump(runs, f)

        write_report(runs, conditions, args, bool(rt), args.out, workdir)
        log(f"raw data: {workdir}/runs.json" if args.keep else "")
    finally:
        if not args.keep:
            shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
