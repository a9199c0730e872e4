#!/usr/bin/env python3
"""Click cadence benchmark.

Starts the real program under a private Xvfb with a prepared settings file,
fires each channel through its hot key at 10, 16, 50 and 200 ms, and records
the arrival of every button press in a probe window under the pointer. The
same run measures `xdotool click --repeat N --delay T` as the peer, and a bare
sleep-to-deadline XTest loop (bench/reference_clicker.cpp) as the reference for
what the machine and the measuring chain allow. The X server, the probe window
and the waits are the X test harness's (tests/support/x11); the probe and the
reference are built with the program (`cmake --build build`). Prints,
per interval, clicks, mean period, rate error, |period - interval| at
p50/p99/max, clicks lost against the nominal rate and CPU use; also the idle
CPU with both channels stopped. Writes bench/results/cadence.md (median of
the runs) and bench/results/cadence.png (periods over time, last run).

    bench/cadence.py [--build DIR] [--program PATH] [--runs 3] [--seconds 6] [--out DIR]
                     [--intervals 10,16,50,200] [--without-realtime]

Not a test: the figures depend on the machine and its load.
"""

import argparse
import datetime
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
from harness import ClickProbe, Session, TestFailure, wait_for  # noqa: E402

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


# --- one run -----------------------------------------------------------------------

def settings(interval):
    return {
        "DisabledLeft": 0,
        "DisabledRight": 0,
        "ButtonNr": CHANNELS[0]["row"],
        "RightButtonNr": CHANNELS[1]["row"],
        "LeftButtonHold": 0,
        "RightButtonHold": 0,
        "KeyBoardButtonNr": 0,
        "IntervalLeft": interval,
        "IntervalRight": interval,
        "Beep": 0,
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
    return app


def point_at_probe(session, probe):
    session.move_pointer(*probe.center)
    loc = xdotool(session, "getmouselocation", "--shell")
    wid = dict(l.split("=", 1) for l in loc.split() if "=" in l).get("WINDOW")
    if wid != str(probe.window):
        log(f"warning: pointer is over window {wid}, not the probe {probe.window}")


def run_once(session, probe, seconds, run_no, launcher, reference_exe):
    result = {"ours": {}, "peer": {}, "reference": {}, "idle": None}
    for interval in INTERVALS:
        session.write_settings(settings(interval))
        app = start_program(session, launcher)
        try:
            time.sleep(1.0)  # start-up ends with the hot-key registration
            point_at_probe(session, probe)
            if result["idle"] is None:
                log(f"run {run_no}: idle {IDLE_SECONDS:.0f} s")
                a = cpu_sample(app.pid)
                time.sleep(IDLE_SECONDS)
                result["idle"] = cpu_between(a, cpu_sample(app.pid))
            for ch in CHANNELS:
                log(f"run {run_no}: ours {ch['name']} {interval} ms")
                since = time.monotonic_ns()
                a = cpu_sample(app.pid)
                xdotool(session, "key", ch["key"])
                time.sleep(seconds)
                stop_sent = time.monotonic_ns()
                xdotool(session, "key", ch["key"])
                b = cpu_sample(app.pid)
                time.sleep(0.3 + 2 * interval / 1000)
                presses = read_presses(probe, ch["button"], since)
                presses = [p for p in presses if p[0] <= stop_sent + 200_000_000]
                fig = cadence(presses, interval, stop_sent)
                fig.update(cpu_between(a, b))
                fig["first_latency_ms"] = (presses[0][0] - since) / 1e6 if presses else None
                result["ours"][f"{ch['name']}/{interval}"] = fig
        finally:
            session.end(app)
        # The peer: xdotool's own repeat loop, for the same stretch of time.
        log(f"run {run_no}: peer {interval} ms")
        repeat = int(seconds * 1000 // interval) + 1
        since = time.monotonic_ns()
        m0 = machine_sample()
        peer = session.spawn(["xdotool", "click", "--repeat", str(repeat), "--delay", str(interval), "1"])
        _, status, usage = os.wait4(peer.pid, 0)
        peer.returncode = os.waitstatus_to_exitcode(status)
        wall = (time.monotonic_ns() - since) / 1e9
        time.sleep(0.3)
        presses = read_presses(probe, 1, since)
        fig = cadence(presses, interval)
        fig.update(cpu_stat_pct=100.0 * (usage.ru_utime + usage.ru_stime) / wall,
                   cpu_sched_pct=float("nan"), wall_s=wall, sent=repeat,
                   machine_busy_pct=machine_busy_pct(m0, machine_sample()))
        result["peer"][str(interval)] = fig
        # The reference: a bare sleep-to-deadline loop, for what the machine allows.
        log(f"run {run_no}: reference {interval} ms")
        since = time.monotonic_ns()
        subprocess.run([reference_exe, "1", str(repeat), str(interval)], env=session.env, check=True)
        time.sleep(0.3)
        result["reference"][str(interval)] = cadence(read_presses(probe, 1, since), interval)
    return result


# --- report ------------------------------------------------------------------------

def median_of(runs, path, key):
    vals = []
    for r in runs:
        node = r
        for p in path:
            node = node[p]
        v = node.get(key)
        if v is not None and v == v:
            vals.append(v)
    return statistics.median(vals) if vals else float("nan")


def fmt(v, spec):
    if v is None or v != v:
        return "–"
    return format(v, spec)


def table(runs):
    head = ("| interval | who | clicks | mean period ms | rate error % | |Δ| p50 ms | |Δ| p99 ms "
            "| |Δ| max ms | lost | CPU % (stat) | CPU % (sched) |")
    rule = "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
    rows = [head, rule]
    for interval in INTERVALS:
        series = [(f"ours, {ch['name']}", ("ours", f"{ch['name']}/{interval}")) for ch in CHANNELS]
        series.append(("peer (xdotool)", ("peer", str(interval))))
        series.append(("reference", ("reference", str(interval))))
        for label, path in series:
            m = lambda k: median_of(runs, path, k)
            rows.append(
                f"| {interval} ms | {label} | {fmt(m('clicks'), '.0f')} | {fmt(m('mean_ms'), '.4f')} "
                f"| {fmt(m('rate_err_pct'), '+.3f')} | {fmt(m('p50'), '.3f')} | {fmt(m('p99'), '.3f')} "
                f"| {fmt(m('max'), '.3f')} | {fmt(m('lost'), '.0f')} | {fmt(m('cpu_stat_pct'), '.2f')} "
                f"| {fmt(m('cpu_sched_pct'), '.3f')} |")
    idle = [r["idle"] for r in runs]
    idle_line = (f"Idle, both channels stopped, window shown, {IDLE_SECONDS:.0f} s: "
                 f"CPU {fmt(statistics.median(i['cpu_stat_pct'] for i in idle), '.2f')} % "
                 f"(/proc stat), {fmt(statistics.median(i['cpu_sched_pct'] for i in idle), '.3f')} % "
                 f"(scheduler run time), "
                 f"{fmt(statistics.median(i['wakeups_per_s'] for i in idle), '.1f')} wake-ups/s "
                 f"(context switches of all threads).")
    return "\n".join(rows), idle_line


def per_run_lines(runs):
    lines = []
    for i, r in enumerate(runs, 1):
        parts = []
        for interval in INTERVALS:
            o = r["ours"][f"left/{interval}"]
            p = r["peer"][str(interval)]
            ref = r["reference"][str(interval)]
            parts.append(f"{interval} ms: ours {fmt(o['rate_err_pct'], '+.3f')} % p99 {fmt(o['p99'], '.3f')} "
                         f"lost {o['lost']} cpu {fmt(o['cpu_stat_pct'], '.2f')} % "
                         f"(machine busy {fmt(o['machine_busy_pct'], '.0f')} %), peer "
                         f"{fmt(p['rate_err_pct'], '+.3f')} %, reference p99 {fmt(ref['p99'], '.3f')}")
        lines.append(f"- run {i}: idle {fmt(r['idle']['cpu_stat_pct'], '.2f')} %; " + "; ".join(parts))
    return lines


def plot(run, path, workdir):
    data = os.path.join(workdir, "periods.dat")
    with open(data, "w") as f:
        # One gnuplot data block per interval and series, in the order the plot reads them.
        for interval in INTERVALS:
            for series in (run["ours"][f"left/{interval}"], run["peer"][str(interval)]):
                for t, p in series["periods"]:
                    f.write(f"{t:.6f} {p:.6f}\n")
                f.write("\n\n")
    script = [
        "set terminal pngcairo size 1400,900 font 'Liberation Sans,10'",
        f"set output '{path}'",
        "set multiplot layout 2,2 title 'Period between successive clicks (left button): "
        "Pulsator vs xdotool click --repeat --delay'",
        "set xlabel 'time since first click (s)'",
        "set ylabel 'period (ms)'",
        "set key top right",
        "set grid",
    ]
    for i, interval in enumerate(INTERVALS):
        script += [
            f"set title '{interval} ms'",
            f"set yrange [{interval - max(2, interval * 0.05)}:{interval + max(2, interval * 0.05)}]",
            f"plot '{data}' index {2 * i} with points pt 7 ps 0.3 lc rgb '#1f77b4' title 'Pulsator', "
            f"'{data}' index {2 * i + 1} with points pt 7 ps 0.3 lc rgb '#d62728' title 'xdotool', "
            f"{interval} with lines lc rgb 'black' dt 2 title 'interval'",
        ]
    script.append("unset multiplot")
    subprocess.run(["gnuplot"], input="\n".join(script), text=True, check=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(REPO, "build"),
                    help="the native build with the program, the probe and the reference "
                         "(default: %(default)s)")
    ap.add_argument("--program", help="the program to measure (default: the build's)")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=6.0, help="run time of each channel (>= 5)")
    ap.add_argument("--no-rt-probe", dest="rt_probe", action="store_false",
                    help="run the X server and the probe at normal priority")
    ap.add_argument("--out", default=RESULTS, help="folder for cadence.md and cadence.png")
    ap.add_argument("--keep", action="store_true", help="keep the temporary folder")
    ap.add_argument("--intervals", default=",".join(map(str, INTERVALS)),
                    help="comma-separated intervals in ms (default: %(default)s)")
    ap.add_argument("--without-realtime", action="store_true",
                    help="start the program without the right to real-time scheduling "
                         "(as an ordinary user with no real-time broker)")
    args = ap.parse_args()
    INTERVALS[:] = [int(v) for v in args.intervals.split(",")]
    # Root may schedule itself real-time; without CAP_SYS_NICE it cannot, and
    # with no system bus in the bench's environment there is no broker to ask.
    launcher = ["setpriv", "--bounding-set", "-sys_nice"] if args.without_realtime else []
    program_rt = not args.without_realtime and rt_allowed()
    build = os.path.abspath(args.build)
    program = os.path.abspath(args.program or os.path.join(build, "src", "platform", "x11", "pulsator"))
    probe_exe = os.path.join(build, "tests", "support", "x11", "x11_probe")
    reference_exe = os.path.join(build, "bench", "reference_clicker")
    for exe in (program, probe_exe, reference_exe):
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
            home = os.path.join(session.dir, "home")
            os.makedirs(home)
            session.env["HOME"] = home
            probe = ClickProbe(session, *PROBE_GEOMETRY, keep_above=True, prefix=rt)
            runs = []
            for i in range(1, args.runs + 1):
                runs.append(run_once(session, probe, args.seconds, i, launcher, reference_exe))

        os.makedirs(args.out, exist_ok=True)
        stamp = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
        tbl, idle_line = table(runs)
        text = [
            "# Click cadence",
            "",
            f"{stamp}, {os.cpu_count()} cores, Xvfb; median of {len(runs)} runs, "
            f"{args.seconds:g} s per channel and interval; X server and probe at "
            f"{'real-time (SCHED_FIFO)' if rt else 'normal'} priority; the program "
            f"{'with' if program_rt else 'without'} the right to schedule its UI thread "
            "real-time while a channel runs. "
            "Times are when the probe window "
            "received each button press (CLOCK_MONOTONIC); mean period is the least-squares "
            "slope of arrival time over click number. |Δ| is |period − interval|; lost is "
            "the clicks expected at the nominal rate over the run minus those received. "
            "The reference is a bare sleep-to-deadline XTest loop (bench/reference_clicker.cpp) "
            "at normal priority: what the machine and the measuring chain allow at that moment.",
            "",
            tbl,
            "",
            idle_line,
            "",
            "Per run (left channel; machine busy is the share of both cores in use by "
            "anything during that measurement):",
            "",
            *per_run_lines(runs),
            "",
            "![periods over time](cadence.png)",
            "",
        ]
        md = "\n".join(text)
        with open(os.path.join(args.out, "cadence.md"), "w") as f:
            f.write(md)
        with open(os.path.join(workdir, "runs.json"), "w") as f:
            json.dump(runs, f)
        plot(runs[-1], os.path.join(args.out, "cadence.png"), workdir)
        print(md)
        log(f"raw data: {workdir}/runs.json" if args.keep else "")
    finally:
        if not args.keep:
            shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
