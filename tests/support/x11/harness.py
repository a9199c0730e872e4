"""The X test harness: a private X server (start_xvfb), the program and the
tests' own probe (x11_probe.cpp) on it, and bounded waits on conditions.
Used by the Linux end-to-end tests, the Windows end-to-end tests under Wine
(their display) and the cadence bench.

Every process started here is ended by its id when the session closes; every
wait is bounded.
"""
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import time


class TestFailure(Exception):
    pass


class Skip(Exception):
    """A case that cannot run on this machine (CTest's SKIP_RETURN_CODE)."""


SKIP = 77


def run_case(name, case, session):
    """Runs one case in its session and gives the process's exit code: 0 when
    it passed, 1 when it failed (with the session's diagnostics), SKIP."""
    try:
        case(session)
    except Skip as why:
        print(f"skip {name}: {why}")
        return SKIP
    except TestFailure as failure:
        print(f"FAIL {name}: {failure}")
        print(session.diagnostics())
        return 1
    print(f"ok {name}")
    return 0


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


def _read_display_number(read_fd, timeout):
    """The display number Xvfb writes to its -displayfd pipe, or None. Xvfb
    writes the number and the newline separately and dies of a broken pipe
    when the pipe closes in between: read up to the newline."""
    text = b""
    deadline = time.monotonic() + timeout
    while not text.endswith(b"\n"):
        ready, _, _ = select.select([read_fd], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read_fd, 64) if ready else b""
        if not chunk:
            return None
        text += chunk
    number = text.decode(errors="replace").strip()
    return number if number.isdigit() else None


def _accepts_clients(display):
    try:
        return subprocess.run(["xdpyinfo", "-display", display], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=20).returncode == 0
    except subprocess.TimeoutExpired:
        return False


def start_xvfb(screen="1024x768x24", extra_args=(), prefix=(), attempts=8):
    """Starts an X server of our own on a free display (-displayfd) and waits
    until it takes clients; returns (process, ":N"). A server that reports a
    number and then dies (another took the display at the same moment) is
    replaced by a new one."""
    if shutil.which("Xvfb") is None:
        raise TestFailure("Xvfb is not installed (package xvfb; scripts/install_deps.sh installs it)")
    why = "no attempt"
    for _ in range(attempts):
        read_fd, write_fd = os.pipe()
        with tempfile.TemporaryFile() as log:
            xvfb = subprocess.Popen(
                [*prefix, "Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen,
                 "-nolisten", "tcp", "-noreset", *extra_args],
                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=log)
            os.close(write_fd)
            number = _read_display_number(read_fd, 30)
            os.close(read_fd)
            if number is not None:
                display = ":" + number
                deadline = time.monotonic() + 30
                while xvfb.poll() is None and time.monotonic() < deadline:
                    if _accepts_clients(display):
                        return xvfb, display
                    time.sleep(0.1)
            if xvfb.poll() is None:
                xvfb.terminate()
                try:
                    xvfb.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    xvfb.kill()
                    xvfb.wait(timeout=10)
            log.seek(0)
            lines = log.read().decode(errors="replace").strip().splitlines()
            why = lines[-1] if lines else f"exit status {xvfb.returncode}"
    raise TestFailure(f"no X server could be started ({why})")


def pointer_position(env=None):
    """(x, y) of the pointer on the display of `env` (default: ours)."""
    out = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=env, capture_output=True,
                         text=True, timeout=20).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    check("X" in values and "Y" in values, f"xdotool getmouselocation said {out!r}")
    return int(values["X"]), int(values["Y"])


def move_pointer(x, y, env=None):
    """Moves the pointer and waits until it is there. (xdotool's --sync waits
    for the pointer to leave where it was, up to 15 s when it is there already.)"""
    if pointer_position(env) != (x, y):
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], env=env,
                       capture_output=True, timeout=30)
    check(pointer_position(env) == (x, y), f"the pointer did not move to {x},{y}")


class LineReader:
    """Collects a child's output lines as they come."""

    def __init__(self, proc):
        self.lines = []
        self._lock = threading.Lock()
        self._thread = threading.Thread(target=self._run, args=(proc,), daemon=True)
        self._thread.start()

    def _run(self, proc):
        for raw in proc.stdout:
            with self._lock:
                self.lines.append(raw.decode(errors="replace").rstrip("\n"))

    def snapshot(self):
        with self._lock:
            return list(self.lines)


class Session:
    def __init__(self, program, probe, settings=None, screen="1024x768x24", x_prefix=()):
        """x_prefix: a command the X server runs under (e.g. chrt for the bench)."""
        self.probe_exe = probe
        self.screen = screen
        self.x_prefix = list(x_prefix)
        self.dir = tempfile.mkdtemp(prefix="pulsator-e2e-")
        self.app_dir = os.path.join(self.dir, "app")
        os.mkdir(self.app_dir)
        self.program = os.path.join(self.app_dir, "pulsator")
        shutil.copy2(program, self.program)
        self.ini = os.path.join(self.app_dir, "pulsator.ini")
        if settings is not None:
            self.write_settings(settings)
        runtime = os.path.join(self.dir, "xdg")
        os.mkdir(runtime, 0o700)
        self._procs = []
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
        # No sound server unless a test brings its own: the beeps are then the
        # X bell, which the bell probe counts.
        self.env["PULSE_SERVER"] = "unix:" + os.path.join(self.dir, "no-sound-server")
        for var in ("WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"):
            self.env.pop(var, None)
        self._start_x()

    # --- processes -------------------------------------------------------------
    def _start_x(self):
        xvfb, display = start_xvfb(self.screen, prefix=self.x_prefix)
        self._procs.append(xvfb)
        self.env["DISPLAY"] = display

    def spawn(self, args, cwd=None, capture=False, env=None):
        log = open(os.path.join(self.dir, f"stderr-{len(self._procs)}.log"), "wb")
        proc = subprocess.Popen(
            args, cwd=cwd or self.dir, env=env or self.env,
            stdout=subprocess.PIPE if capture else subprocess.DEVNULL, stderr=log)
        log.close()
        self._procs.append(proc)
        return proc

    def diagnostics(self):
        """What the processes wrote to their error output, for a failure report."""
        out = []
        for i, proc in enumerate(self._procs[1:], start=1):
            path = os.path.join(self.dir, f"stderr-{i}.log")
            text = open(path, errors="replace").read().strip() if os.path.exists(path) else ""
            state = proc.poll()
            out.append(f"--- {' '.join(map(str, proc.args))} (exit {state}):" + ("\n" + text[-2000:] if text else " no output"))
        return "\n".join(out)

    def end(self, proc, grace=5):
        """Ends one process started here, by its id."""
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(timeout=5)

    def run(self, args):
        out = subprocess.run(args, env=self.env, capture_output=True, timeout=20)
        return out.returncode, out.stdout.decode(errors="replace")

    def close(self):
        for proc in reversed(self._procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(timeout=5)
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- the program -------------------------------------------------------------
    def write_settings(self, settings):
        with open(self.ini, "w") as f:
            f.write("[Settings]\n")
            for key, value in settings.items():
                f.write(f"{key}={value}\n")

    def read_settings(self):
        values = {}
        with open(self.ini) as f:
            for line in f:
                if "=" in line:
                    key, value = line.rstrip("\r\n").split("=", 1)
                    values[key.strip()] = value.strip()
        return values

    def start_program(self):
        """Starts the program from a folder other than its own."""
        return self.spawn([self.program], cwd=self.dir)

    def main_window(self, timeout=15):
        return wait_for(lambda: self.find_window(r"^(\[.*\] )?(AutoFire: ON! )?Pulsator 1\.04"),
                        timeout, "the main window")

    def find_window(self, pattern):
        code, out = self.run(["xdotool", "search", "--onlyvisible", "--name", pattern])
        ids = [int(w) for w in out.split()]
        return ids[0] if code == 0 and ids else None

    def find_windows(self, pattern):
        code, out = self.run(["xdotool", "search", "--onlyvisible", "--name", pattern])
        return [int(w) for w in out.split()] if code == 0 else []

    def title(self, window):
        _, out = self.run(["xprop", "-id", str(window), "_NET_WM_NAME"])
        match = re.search(r'= "(.*)"', out)
        return match.group(1) if match else None

    def geometry(self, window):
        _, out = self.run(["xdotool", "getwindowgeometry", str(window)])
        x, y = re.search(r"Position: (-?\d+),(-?\d+)", out).groups()
        return int(x), int(y)

    # --- input ----------------------------------------------------------------------
    def key(self, *keys):
        code, _ = self.run(["xdotool", "key", *keys])
        check(code == 0, f"xdotool key {keys} failed")

    def focus(self, window):
        self.run(["xdotool", "windowfocus", "--sync", str(window)])

    def active_window(self):
        """The window the window manager says is active (_NET_ACTIVE_WINDOW)."""
        _, out = self.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"])
        match = re.search(r"window id # (0x[0-9a-fA-F]+)", out)
        return int(match.group(1), 16) if match else 0

    def server_time(self):
        _, out = self.run([self.probe_exe, "time"])
        return int(out.split()[1])

    def focused_window(self):
        _, out = self.run(["xdotool", "getwindowfocus"])
        return int(out.strip() or 0)

    def click_at(self, x, y, button=1):
        move_pointer(x, y, self.env)
        self.run(["xdotool", "click", str(button)])

    def move_pointer(self, x, y):
        move_pointer(x, y, self.env)

    # --- probes -----------------------------------------------------------------------
    def probe(self, *args, prefix=()):
        """Starts a probe and waits for its "ready" line; returns (proc, reader, ready line).
        prefix: a command to run it under (e.g. chrt)."""
        proc = self.spawn([*prefix, self.probe_exe, *args], capture=True)
        reader = LineReader(proc)
        line = wait_for(lambda: next((l for l in reader.snapshot() if l.startswith("ready")), None)
                        or (proc.poll() is not None and "exited"), 10, f"probe {args}")
        check(line != "exited", f"probe {args} failed to start")
        return proc, reader, line

    def buttons_down(self):
        _, out = self.run([self.probe_exe, "buttons"])
        return int(out.split()[1])

    def stacking(self):
        _, out = self.run([self.probe_exe, "stack"])
        return [int(w) for w in out.split()]


class ClickProbe:
    """A window of our own that takes the focus and counts the clicks it gets.
    keep_above: it stays on top of every other window (the bench's probe)."""

    def __init__(self, session, x=0, y=0, w=200, h=200, keep_above=False, prefix=()):
        args = ["window", str(x), str(y), str(w), str(h)] + (["keep-above"] if keep_above else [])
        self.proc, self.reader, ready = session.probe(*args, prefix=prefix)
        self.window = int(ready.split()[1])
        self.center = (x + w // 2, y + h // 2)

    def events(self, button=None):
        """(kind, button, X server time in ms) of every press and release."""
        return [(kind, b, server) for kind, b, server, _ in self.timed_events(button)]

    def timed_events(self, button=None):
        """(kind, button, X server time in ms, CLOCK_MONOTONIC ns at receipt)."""
        out = []
        for line in self.reader.snapshot():
            parts = line.split()
            if len(parts) == 4 and parts[0] in ("press", "release"):
                if button is None or int(parts[1]) == button:
                    out.append((parts[0], int(parts[1]), int(parts[2]), int(parts[3])))
        return out

    def presses(self, button):
        return [e for e in self.events(button) if e[0] == "press"]


class BellProbe:
    def __init__(self, session):
        self.proc, self.reader, _ = session.probe("bell")

    def count(self):
        return sum(1 for l in self.reader.snapshot() if l.startswith("bell"))
