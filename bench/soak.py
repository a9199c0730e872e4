#!/usr/bin/env python3
"""Soak benchmark: the real program clicking with both channels at 10 ms for a
long time (30 minutes by default), its hot keys toggled every few seconds.

It runs under a private Xvfb through the shared X test harness
(tests/support/x11): the program with a prepared settings file (left channel
clicking, right channel in hold mode, both at the interval), the harness's
probe window under the pointer counting every press, and beside them the
bare reference clicker (bench/reference_clicker.cpp) clicking the middle
button at the same interval for the whole run, which shows when the machine
itself stalled. The reference runs on one CPU at a time, so it cannot show a
stall of another one (a virtual machine's host not running that virtual CPU
for about 100 ms, say); bench/stall_witness.cpp watches every CPU for that.
As in bench/cadence.py, the X server and the probe run at SCHED_FIFO 10 where
allowed (root), so that the measuring chain does not wait behind the machine's
other work; --normal-chain runs them at normal priority.

Reports:
  - lost ticks: per run of a channel (from a hot-key start to its stop) the
    presses the probe counted against the ticks that fit into the running
    time (the ticks keep absolute deadlines, and a late one comes once while
    missed ones are skipped: every gap of about k intervals lost k - 1);
    losses inside a stall of the reference, or of a CPU (the witness), are
    counted apart;
  - the program's resident memory (VmRSS) and open file descriptors at the
    start (window up, idle), once warm (after the first full toggle cycle)
    and at the end, with a sample every minute;
  - whether any button is down at the end (after the last stop, and after
    the program has ended).

    bench/soak.py [--minutes 30] [--interval 10] [--toggle-seconds 5]
                  [--program build/src/platform/linux/pulsator]
                  [--probe build/tests/support/x11/x11_probe]
                  [--reference build/bench/reference_clicker]
                  [--witness build/bench/stall_witness] [--out bench/results/soak.md]
                  [--raw presses.json]

Not a test: the figures depend on the machine and its load.
"""
import argparse
import array
import collections
import datetime
import json
import math
import os
import shutil
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "support", "x11"))
from harness import Session, wait_for  # noqa: E402

F8_ROW, F9_ROW = 89, 90
CHANNELS = [  # hot key, X button, hold mode
    {"name": "left", "key": "F8", "button": 1, "hold": 0},
    {"name": "right", "key": "F9", "button": 3, "hold": 1},
]
REFERENCE_BUTTON = 2  # the middle button: neither channel's


def log(msg):
    print(msg, file=sys.stderr, flush=True)


class LineFollower:
    """Hands each line a helper process writes, split into words, to
    `on_line` as it comes, on a thread of its own."""

    def __init__(self, proc):
        self.thread = threading.Thread(target=self._run, args=(proc,), daemon=True)
        self.thread.start()

    def _run(self, proc):
        for raw in proc.stdout:
            parts = raw.split()
            if parts:
                self.on_line(parts)


class PressCounter(LineFollower):
    """Reads the probe's lines as they come and keeps the X time (ms) of each
    press per button, and the last event per button."""

    def __init__(self, proc):
        self.presses = {b: array.array("q") for b in (1, 2, 3)}
        self.last = {}
        self.lock = threading.Lock()
        self.ready = None
        super().__init__(proc)

    def on_line(self, parts):
        if parts[0] == b"ready":
            self.ready = int(parts[1])
        elif parts[0] in (b"press", b"release") and len(parts) >= 3:
            button, stamp = int(parts[1]), int(parts[2])
            with self.lock:
                if parts[0] == b"press" and button in self.presses:
                    self.presses[button].append(stamp)
                self.last[button] = parts[0].decode()

    def count(self, button):
        with self.lock:
            return len(self.presses[button])

    def times(self, button):
        with self.lock:
            return list(self.presses[button])


class StallWitness(LineFollower):
    """Reads bench/stall_witness's lines: the stalls of each CPU, as (start,
    end) in ms of the monotonic clock."""

    def __init__(self, proc):
        self.stalls = []
        self.cpus = None
        super().__init__(proc)

    def on_line(self, parts):
        if parts[0] == b"ready":
            self.cpus = int(parts[1])
        elif parts[0] == b"stall" and len(parts) == 4:
            start, length = int(parts[2]), int(parts[3])
            self.stalls.append((start & 0xFFFFFFFF, (start + length) & 0xFFFFFFFF))


def process_figures(pid):
    with open(f"/proc/{pid}/status") as f:
        rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    fds = len(os.listdir(f"/proc/{pid}/fd"))
    return rss, fds


def stalls_of(times, interval):
    """The reference's gaps longer than 1.5 intervals, as (start, end) in ms."""
    return [(a, b) for a, b in zip(times, times[1:]) if b - a > 1.5 * interval]


EARLY_MS = 3  # how much sooner than the usual way through the X server a press may come


def deadlines_of(times, interval):
    """The deadline (counted from the run's first press) each press served.
    The presses sit on a grid of the interval, shifted by the way through the
    X server: the grid's phase is the presses' median offset. The program
    serves each deadline at most once, in order: a wake-up clicks for the
    last deadline passed, and the next one is the first after it. So a press
    serves the last deadline at or before it (with a little room for one that
    came through the server sooner than usual), and a late press that seems to
    reach the next deadline served the one before when the press after it
    serves that next one."""
    first = times[0]
    offsets = [(t - first) % interval for t in times]
    centre = collections.Counter(offsets).most_common(1)[0][0]
    spread = sorted((o - centre + interval / 2) % interval - interval / 2 for o in offsets)
    phase = centre + spread[len(spread) // 2]
    served = [math.floor((t - first - phase + EARLY_MS) / interval) for t in times]
    for i in range(len(served) - 2, -1, -1):
        served[i] = min(served[i], served[i + 1] - 1)
    return served


def overlaps(a, b, stalls, interval):
    return any(s - interval <= b and a <= e + interval for s, e in stalls)


def losses(runs, interval, stalls, cpu_stalls, outside):
    """Lost ticks over the runs: (lost, lost inside a reference stall, lost
    inside a CPU stall that the reference did not show, ticks expected, the
    longest gap). The run expected a tick on every deadline from
    its first press to its last; every deadline that no press served was
    lost. Each loss is put at its gap; those in neither the reference's
    stalls nor any CPU's are added to `outside` as (time, gap)."""
    lost = lost_in_stall = lost_in_cpu_stall = expected = 0
    longest = 0
    for times in runs:
        if len(times) < 2:
            continue
        deadlines = deadlines_of(times, interval)
        run_expected = deadlines[-1] - deadlines[0] + 1
        run_lost = max(0, run_expected - len(times))
        expected += run_expected
        lost += run_lost
        longest = max(longest, max(b - a for a, b in zip(times, times[1:])))
        in_stall = in_cpu_stall = 0
        for i in range(len(times) - 1):
            skipped = deadlines[i + 1] - deadlines[i] - 1
            if skipped <= 0:
                continue
            a, b = times[i], times[i + 1]
            if overlaps(a, b, stalls, interval):
                in_stall += skipped
            elif overlaps(a, b, cpu_stalls, interval):
                in_cpu_stall += skipped
            else:
                outside.append((a, b - a))
        in_stall = min(run_lost, in_stall)
        lost_in_stall += in_stall
        lost_in_cpu_stall += min(run_lost - in_stall, in_cpu_stall)
    return lost, lost_in_stall, lost_in_cpu_stall, expected, longest


def nearby(times, at, span=100):
    """The gaps (ms) between the presses around a moment, for a report."""
    around = [t for t in times if at - span <= t <= at + span]
    return [b - a for a, b in zip(around, around[1:])]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--minutes", type=float, default=30.0)
    parser.add_argument("--interval", type=int, default=10)
    parser.add_argument("--toggle-seconds", type=float, default=5.0)
    parser.add_argument("--program", default=os.path.join(REPO, "build", "src", "platform", "linux", "pulsator"))
    parser.add_argument("--probe", default=os.path.join(REPO, "build", "tests", "support", "x11", "x11_probe"))
    parser.add_argument("--reference", default=os.path.join(REPO, "build", "bench", "reference_clicker"))
    parser.add_argument("--witness", default=os.path.join(REPO, "build", "bench", "stall_witness"))
    parser.add_argument("--reference-normal", action="store_true",
                        help="run the reference at normal priority even as root")
    parser.add_argument("--normal-chain", action="store_true",
                        help="run the X server and the probe at normal priority even as root")
    parser.add_argument("--out", default=os.path.join(HERE, "results", "soak.md"))
    parser.add_argument("--raw", help="also write every press (X time, ms) per button, the hot-key "
                        "presses and the runs to this JSON file, for a closer look at a gap")
    args = parser.parse_args()
    for path in (args.program, args.probe, args.reference, args.witness):
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} not built: cmake --build build -j2")
    interval = args.interval
    seconds = args.minutes * 60

    reference_exe = os.path.abspath(args.reference)
    settings = {"DisabledLeft": 0, "DisabledRight": 0, "ButtonNr": F8_ROW, "RightButtonNr": F9_ROW,
                "IntervalLeft": interval, "IntervalRight": interval,
                "LeftButtonHold": CHANNELS[0]["hold"], "RightButtonHold": CHANNELS[1]["hold"],
                "Beep": 0}
    realtime = os.geteuid() == 0 and shutil.which("chrt") is not None
    chain = ["chrt", "--fifo", "10"] if realtime and not args.normal_chain else []
    with Session(os.path.abspath(args.program), os.path.abspath(args.probe), settings,
                 x_prefix=chain) as s:
        witness = StallWitness(s.spawn([os.path.abspath(args.witness), "2", "8"], capture=True))
        wait_for(lambda: witness.cpus, 10, "the stall witness")
        program = s.start_program()
        main = s.main_window()
        time.sleep(1.0)
        figures = {"start": process_figures(program.pid)}
        probe_proc = s.spawn([*chain, s.probe_exe, "window", "0", "0", "400", "400"], capture=True)
        counter = PressCounter(probe_proc)
        wait_for(lambda: counter.ready, 10, "the probe window")
        s.move_pointer(200, 200)
        reference_count = int(seconds * 1000 / interval) + 1000
        # The reference runs at the program's tick priority where the program
        # gets it (root: SCHED_RR 1), so that it shares whatever the kernel
        # does to real-time threads (throttling, higher real-time tasks).
        reference = s.spawn((["chrt", "--rr", "1"] if realtime and not args.reference_normal else [])
                            + [reference_exe, str(REFERENCE_BUTTON), str(reference_count), str(interval)])

        # Each channel runs for two toggle periods and rests for two, the
        # right one half a cycle behind: both, one, none in turn.
        running = {c["name"]: False for c in CHANNELS}
        runs = {c["name"]: [] for c in CHANNELS}
        run_start = {}
        samples = []
        presses = []  # when each hot key was pressed
        started = time.monotonic()
        next_sample = started + 60
        step = 0
        log(f"soak: {args.minutes:g} min, both channels at {interval} ms, a hot key every "
            f"{args.toggle_seconds:g} s")
        while time.monotonic() - started < seconds or any(running.values()):
            channel = CHANNELS[step % 2]
            name = channel["name"]
            if time.monotonic() - started >= seconds and not running[name]:
                step += 1
                continue
            before = counter.count(channel["button"])
            # In the X server's time (milliseconds of the monotonic clock).
            presses.append(int(time.monotonic() * 1000) & 0xFFFFFFFF)
            s.key(channel["key"])
            # The title names the running channels' hot keys.
            want = not running[name]
            wait_for(lambda: (f"[{channel['key']}]" in (s.title(main) or "")) == want, 5,
                     f"the {name} channel to {'start' if want else 'stop'} (title)")
            if not want:
                # The stop: the run's presses are those counted since its start.
                time.sleep(0.3)
                runs[name].append((run_start[name], counter.count(channel["button"])))
            else:
                run_start[name] = before
            running[name] = want
            step += 1
            if step == 4:
                figures["warm"] = process_figures(program.pid)
            time.sleep(args.toggle_seconds)
            if time.monotonic() >= next_sample:
                samples.append((round((time.monotonic() - started) / 60), *process_figures(program.pid)))
                next_sample += 60
                log(f"  {samples[-1][0]} min: {samples[-1][1]} KiB resident, {samples[-1][2]} descriptors")
        elapsed = time.monotonic() - started
        reference.terminate()
        reference.wait(timeout=10)
        time.sleep(0.5)
        figures["end"] = process_figures(program.pid)
        down_after_stop = s.buttons_down()
        s.run([s.probe_exe, "close", str(main)])
        wait_for(lambda: program.poll() is not None, 10, "the program to end")
        down_after_end = s.buttons_down()

        stalls = stalls_of(counter.times(REFERENCE_BUTTON), interval)
        ref_times = counter.times(REFERENCE_BUTTON)
        results = {}
        examples = []
        for c in CHANNELS:
            times = counter.times(c["button"])
            outside = []
            results[c["name"]] = losses([times[a:b] for a, b in runs[c["name"]]], interval, stalls,
                                        witness.stalls, outside)
            for at, gap in outside[:5]:
                press = min(presses, key=lambda p: abs(p - at), default=at)
                examples.append(f"{c['name']}, a gap of {gap} ms at {at} ms, {at - press:+d} ms "
                                f"from the nearest hot-key press: its gaps around "
                                f"{nearby(times, at)}, the reference's {nearby(ref_times, at)}")
        if args.raw:
            with open(args.raw, "w") as f:
                json.dump({"interval": interval, "hotkey_presses": presses,
                           "runs": runs, "presses": {b: counter.times(b) for b in (1, 2, 3)},
                           "cpu_stalls": witness.stalls}, f)
        ref_longest = max((b - a for a, b in zip(ref_times, ref_times[1:])), default=0)

    stamp = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    lines = [
        f"# Soak, {stamp}",
        "",
        f"{elapsed / 60:.1f} minutes under Xvfb; both channels at {interval} ms (left clicking, "
        f"right in hold mode), a hot key pressed every {args.toggle_seconds:g} s (each channel "
        f"{2 * args.toggle_seconds:g} s on, {2 * args.toggle_seconds:g} s off); the reference "
        f"clicker at {interval} ms beside it all the time "
        f"({'real-time, SCHED_RR 1, as the program' if realtime and not args.reference_normal else 'normal priority'}); "
        f"the X server and the probe at {'SCHED_FIFO 10' if chain else 'normal priority'}; "
        f"the stall witness on each of the {witness.cpus} CPUs.",
        "",
        "| channel | runs | ticks expected | lost | in a reference stall | in another CPU stall "
        "| outside every stall | longest gap |",
        "|---|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for c in CHANNELS:
        lost, in_stall, in_cpu_stall, expected, longest = results[c["name"]]
        lines.append(f"| {c['name']} | {len(runs[c['name']])} | {expected} | {lost} | {in_stall} | "
                     f"{in_cpu_stall} | {lost - in_stall - in_cpu_stall} | {longest} ms |")
    lines += [
        "",
        f"Reference: {len(ref_times)} clicks, {len(stalls)} gaps over {1.5 * interval:g} ms "
        f"(machine stalls), the longest {ref_longest} ms.",
        f"Stall witness: {len(witness.stalls)} times a CPU ran nothing of ours for over 8 ms, "
        f"{sum(1 for a, b in witness.stalls if b - a >= 50)} of them for 50 ms or more, the longest "
        f"{max((b - a for a, b in witness.stalls), default=0)} ms.",
        "",
        "| program | resident memory | open descriptors |",
        "|---|---:|---:|",
    ]
    for when in ("start", "warm", "end"):
        rss, fds = figures[when]
        lines.append(f"| {when} | {rss} KiB | {fds} |")
    growth = figures["end"][0] - figures["warm"][0]
    lines += [
        "",
        f"Growth from warm to end: {growth:+d} KiB resident, "
        f"{figures['end'][1] - figures['warm'][1]:+d} descriptors.",
        f"Per minute (min, KiB, descriptors): " + ", ".join(f"{m}: {r}/{d}" for m, r, d in samples),
        "",
        f"Buttons down after the last stop: {'none' if down_after_stop == 0 else down_after_stop}; "
        f"after the program ended: {'none' if down_after_end == 0 else down_after_end}.",
    ]
    if examples:
        lines += ["", "Ticks lost outside every stall (the first few, gaps in ms "
                  "within 100 ms of the lost deadline):", ""]
        lines += [f"- {e}" for e in examples]
    report = "\n".join(lines) + "\n"
    print(report)
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "w") as f:
        f.write(report)


if __name__ == "__main__":
    main()
