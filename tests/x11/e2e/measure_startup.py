#!/usr/bin/env python3
"""Prints the program's start-up time and memory use under Xvfb.

    measure_startup.py --program build/src/platform/linux/pulsator --probe build/tests/support/x11/x11_probe

Start-up: from starting the process until its window is mapped and titled
(found by polling xdotool every 10 ms). Memory: resident set (VmRSS) and
proportional set (Pss) from /proc one second after the window appeared.
"""
import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "x11"))
from harness import Session  # noqa: E402


def proc_kib(pid, path, field):
    with open(f"/proc/{pid}/{path}") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    starts, rss, pss = [], [], []
    with Session(os.path.abspath(args.program), os.path.abspath(args.probe),
                 settings={"DisabledLeft": 0, "ButtonNr": 89, "Beep": 0}) as s:
        for _ in range(args.runs):
            begin = time.monotonic()
            program = s.start_program()
            while not s.find_window(r"^Pulsator 1\.04$"):
                time.sleep(0.01)
            starts.append((time.monotonic() - begin) * 1000)
            time.sleep(1.0)
            rss.append(proc_kib(program.pid, "status", "VmRSS") / 1024)
            pss.append(proc_kib(program.pid, "smaps_rollup", "Pss") / 1024)
            program.terminate()
            program.wait(timeout=10)
    print(f"runs: {args.runs}")
    print(f"start-up to visible window: median {statistics.median(starts):.0f} ms "
          f"(min {min(starts):.0f}, max {max(starts):.0f})")
    print(f"memory: VmRSS median {statistics.median(rss):.1f} MiB, Pss median {statistics.median(pss):.1f} MiB")


if __name__ == "__main__":
    main()
