#!/usr/bin/env python3
"""Runs a test command of the X back end where no X server can be had, and
checks that it fails and says why, rather than skipping and so passing: on
a machine without Xvfb a passing run would hide a missing install step.

    without_x_server.py -- COMMAND [ARG...]

Two machines are played, each through PATH: one where Xvfb is not installed
(every other program of PATH is there) and one where it is installed but
never takes clients (a stand-in that exits at once).
"""
import os
import re
import stat
import subprocess
import sys
import tempfile

SKIP_CODE = 77  # CTest's SKIP_RETURN_CODE of the end-to-end cases


def without_xvfb(folder):
    """A folder holding every program of PATH but Xvfb."""
    os.mkdir(folder)
    for directory in os.environ.get("PATH", "").split(os.pathsep):
        if not os.path.isdir(directory):
            continue
        for name in os.listdir(directory):
            link = os.path.join(folder, name)
            if name != "Xvfb" and not os.path.lexists(link):
                os.symlink(os.path.join(directory, name), link)
    return folder


def situations(work):
    missing = without_xvfb(os.path.join(work, "without"))
    broken = os.path.join(work, "broken")
    os.mkdir(broken)
    stand_in = os.path.join(broken, "Xvfb")
    with open(stand_in, "w") as f:
        f.write("#!/bin/sh\necho 'Xvfb: no screens found' >&2\nexit 1\n")
    os.chmod(stand_in, stat.S_IRWXU)
    return [
        ("Xvfb not installed", missing, r"Xvfb is not installed"),
        ("Xvfb does not start", broken + os.pathsep + os.environ.get("PATH", ""),
         r"Xvfb did not start|no X server could be started"),
    ]


def main():
    if len(sys.argv) < 3 or sys.argv[1] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    command = sys.argv[2:]
    failures = []
    with tempfile.TemporaryDirectory(prefix="pulsator-no-x-") as work:
        for name, path, reason in situations(work):
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            env["PATH"] = path
            run = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 timeout=300)
            output = run.stdout.decode(errors="replace")
            problems = []
            if run.returncode in (0, SKIP_CODE):
                problems.append(f"exit code {run.returncode}, not a failure")
            if re.search(r"\[  SKIPPED \]|^skip ", output, re.MULTILINE):
                problems.append("a test was skipped")
            if not re.search(reason, output):
                problems.append(f"the output does not say why (/{reason}/)")
            if problems:
                failures.append(f"{name}: {'; '.join(problems)}\n--- output ---\n{output[-3000:]}")
            else:
                print(f"ok {name}: fails (exit code {run.returncode}) and says why")
    for failure in failures:
        print(f"FAIL {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
