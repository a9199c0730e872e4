#!/usr/bin/env python3
"""The scripts' apt steps wait while another apt or dpkg holds the package
manager's lock, instead of failing half-way through the test command.

    apt_lock_wait.py REPOSITORY

scripts/apt_get.sh runs against a package manager of the test's own (an
APT_CONFIG whose every folder is private, no sources, no hooks), so no lock
of the machine's is taken; another process holds one of its locks the way
apt and dpkg hold them (fcntl). Needs root, or sudo to become root.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

HOLD = 6  # seconds a lock is held: longer than apt-get takes to start and fail
LOCK_MESSAGE = "Could not get lock"

HOLDER = """
import fcntl, sys, time
lock = open(sys.argv[1], "a+")
fcntl.lockf(lock, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(float(sys.argv[2]))
"""

# Each lock another apt or dpkg takes, and a command of the scripts that
# needs it.
CASES = [
    ("dpkg's front-end lock (another apt installing)", "admin/lock-frontend", ["install", "-y"]),
    ("dpkg's own lock (dpkg run by hand)", "admin/lock", ["install", "-y"]),
    ("the package lists' lock (another apt-get update)", "state/lists/lock", ["update"]),
]


class PrivateApt:
    """The folders and configuration of a package manager of our own."""

    def __init__(self, root):
        self.root = root
        for folder in ("admin", "state/lists/partial", "cache/archives/partial", "apt.conf.d",
                       "sources.list.d", "log"):
            os.makedirs(os.path.join(root, folder))
        for name in ("admin/status", "sources.list"):
            open(os.path.join(root, name), "w").close()
        self.config = os.path.join(root, "apt.conf")
        with open(self.config, "w") as f:
            # Read before the machine's configuration folder, so it replaces that too.
            f.write(f'''Dir::Etc::Parts "{root}/apt.conf.d";
Dir::Etc::main "/dev/null";
Dir::Etc::SourceList "{root}/sources.list";
Dir::Etc::SourceParts "{root}/sources.list.d";
Dir::State "{root}/state";
Dir::State::status "{root}/admin/status";
Dir::Cache "{root}/cache";
Dir::Log "{root}/log";
''')

    def command(self, argv, patience=None):
        """argv as root with this package manager's configuration."""
        env = [f"APT_CONFIG={self.config}"]
        if patience is not None:
            env.append(f"PULSATOR_APT_LOCK_WAIT={patience}")
        as_root = [] if os.geteuid() == 0 else ["sudo"]
        return [*as_root, "env", *env, *argv]

    def hold(self, lock, seconds):
        holder = subprocess.Popen([sys.executable, "-c", HOLDER, os.path.join(self.root, lock),
                                   str(seconds)], stdout=subprocess.PIPE, text=True)
        if holder.stdout.readline().strip() != "held":
            raise RuntimeError(f"the lock {lock} could not be taken for the test")
        return holder


def run(argv):
    result = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            timeout=300)
    return result.returncode, result.stdout


def check_case(repo, name, lock, apt_args):
    problems = []
    with tempfile.TemporaryDirectory(prefix="pulsator-apt-") as root:
        apt = PrivateApt(root)
        holder = apt.hold(lock, HOLD)
        try:
            # The lock is real: apt-get on its own fails at once.
            code, output = run(apt.command(["apt-get", *apt_args]))
            if code == 0 or LOCK_MESSAGE not in output:
                problems.append(f"plain apt-get did not meet the lock (exit {code}): {output[-500:]}")
            code, output = run(apt.command([os.path.join(repo, "scripts/apt_get.sh"), *apt_args]))
            if code != 0:
                problems.append(f"scripts/apt_get.sh failed (exit {code}): {output[-1500:]}")
            # It ended only once the lock was free.
            if holder.poll() is None:
                problems.append("scripts/apt_get.sh ended while the lock was still held")
        finally:
            holder.kill()
            holder.wait()
    return problems


def check_patience(repo):
    """A lock never freed fails the command after the wait it was given, saying why."""
    with tempfile.TemporaryDirectory(prefix="pulsator-apt-") as root:
        apt = PrivateApt(root)
        holder = apt.hold("state/lists/lock", 120)
        try:
            started = time.monotonic()
            code, output = run(apt.command([os.path.join(repo, "scripts/apt_get.sh"), "update"],
                                           patience=4))
            waited = time.monotonic() - started
        finally:
            holder.kill()
            holder.wait()
    problems = []
    if code == 0:
        problems.append("succeeded although the lock was never freed")
    if LOCK_MESSAGE not in output:
        problems.append(f"does not say that the lock was held: {output[-500:]}")
    if waited > 60:
        problems.append(f"took {waited:.0f} s for a wait of 4 s")
    return problems


def direct_apt_calls(repo):
    """Scripts that call apt-get themselves and so fail at once on a held lock."""
    calls = []
    folder = os.path.join(repo, "scripts")
    for root, _, names in sorted(os.walk(folder)):
        for name in sorted(names):
            if name == "apt_get.sh":
                continue
            path = os.path.join(root, name)
            with open(path, errors="replace") as f:
                for number, line in enumerate(f, 1):
                    code = line.split("#", 1)[0]
                    if re.search(r"(^|[\s;&|(])(apt-get|apt|dpkg)\s+(-\S+\s+)*(install|remove|update|purge|-i)\b", code):
                        calls.append(f"{os.path.relpath(path, repo)}:{number}: {line.strip()}")
    return calls


def main():
    repo = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
    failures = []
    for call in direct_apt_calls(repo):
        failures.append(f"calls the package manager without waiting for its lock: {call}")
    for name, lock, apt_args in CASES:
        problems = check_case(repo, name, lock, apt_args)
        failures += [f"{name}: {p}" for p in problems]
        if not problems:
            print(f"ok {name}: waited for the lock, then succeeded")
    problems = check_patience(repo)
    failures += [f"a lock never freed: {p}" for p in problems]
    if not problems:
        print("ok a lock never freed: fails after the given wait and says why")
    for failure in failures:
        print(f"FAIL {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
