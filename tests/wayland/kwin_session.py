"""A private headless KWin session for the portal tests: its own session bus,
KWin (virtual back end, with XWayland), KDE's portal back end and the portal
front end, under a fresh HOME and XDG_RUNTIME_DIR; a keyboard driven through
a RemoteDesktop session of its own (how the tests press hot keys); and the
processes the cases start. Every process is ended by its id on close; every
wait is bounded.
"""
import itertools
import json
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import time

KWIN = "/usr/bin/kwin_wayland"
PORTAL = "/usr/libexec/xdg-desktop-portal"
KDE_BACK_END = "/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde"
SOCKET = "wayland-pulsator-test"


class TestFailure(Exception):
    pass


class CannotStart(Exception):
    """The compositor cannot run on this machine at all."""


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def ensure_x11_socket_folder(path="/tmp/.X11-unix"):
    """XWayland puts its display's socket in /tmp/.X11-unix and fails where
    the folder is missing (a fresh machine where no X server has run yet):
    made as an X server makes it, sticky and open to every user."""
    try:
        os.mkdir(path)
    except FileExistsError:
        return
    os.chmod(path, 0o1777)


def run_case(session, compositor, case, args):
    """Runs one case in a started session; the exit status of a case script."""
    try:
        try:
            session.start()
        except CannotStart as why:
            print(f"skip {case.__name__}: {compositor} cannot start here: {why}")
            return 77
        case(session, args)
    except TestFailure as failure:
        print(f"FAIL {case.__name__}: {failure}")
        print(session.diagnostics())
        return 1
    finally:
        session.close()
    print(f"ok {case.__name__}")
    return 0


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


class Process:
    """A process whose output lines are collected as they come."""

    def __init__(self, name, argv, env, stdin=False):
        self.name = name
        self.lines = []
        self._lock = threading.Lock()
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
                                     text=True, bufsize=1, start_new_session=True)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.proc.stdout:
            with self._lock:
                self.lines.append(line.rstrip("\n"))

    def output(self):
        with self._lock:
            return list(self.lines)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def wait_line(self, prefix, timeout, after=0):
        """The first line from index `after` on that starts with prefix."""
        def found():
            lines = self.output()
            for line in lines[after:]:
                if line.startswith(prefix):
                    return line
            if self.proc.poll() is not None:
                raise TestFailure(f"{self.name} ended ({self.proc.returncode}) before '{prefix}':\n"
                                  + "\n".join(lines[-20:]))
            return None
        return wait_for(found, timeout, f"'{prefix}' from {self.name}")

    def ask(self, command, answer_prefix, timeout=20):
        mark = len(self.output())
        self.send(command)
        return self.wait_line(answer_prefix, timeout, after=mark)

    def stop(self, sig=signal.SIGTERM, timeout=5):
        """Ends the process with sig, then what it started and left behind
        (a compositor's session script and XWayland): its process group,
        which is its own."""
        if self.proc.poll() is None:
            try:
                os.kill(self.proc.pid, sig)
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                os.kill(self.proc.pid, signal.SIGKILL)
                self.proc.wait(5)
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        return self.proc.returncode


def end_bus(bus):
    """Ends a private bus and the services it started on demand (the document
    portal, the accessibility bus ...): its process group."""
    if bus is None:
        return
    if bus.poll() is None:
        bus.terminate()
        try:
            bus.wait(5)
        except subprocess.TimeoutExpired:
            bus.kill()
            bus.wait(5)
    try:
        os.killpg(bus.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass


def remove_tree(path):
    """Removes a session's folder; the document portal's mount inside it may
    take a moment to go once the portal has ended."""
    deadline = time.monotonic() + 5
    while True:
        shutil.rmtree(path, ignore_errors=True)
        if not os.path.exists(path) or time.monotonic() > deadline:
            return
        time.sleep(0.1)


class KwinSession:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="pulsator-kwin-")
        self.processes = []
        self.env = None
        self._bus = None

    # --- start -------------------------------------------------------------
    def start(self):
        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        # A missing package is a machine without the install step: that fails;
        # only a compositor that is there and cannot run here skips.
        for need in (KWIN, PORTAL, KDE_BACK_END, "/usr/bin/Xwayland"):
            if not os.path.exists(need):
                raise TestFailure(f"{need} is missing (scripts/install_deps.sh installs it)")
        ensure_x11_socket_folder()
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                            "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "SESSION_MANAGER")}
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CURRENT_DESKTOP="KDE",
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), KDE_FULL_SESSION="true")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                f"--address=unix:path={self.dir}/bus"], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self._bus = bus
        ready, _, _ = select.select([bus.stdout], [], [], 10)
        if not ready:
            raise CannotStart("the session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        # The distribution gives kwin_wayland a file capability that a
        # container may refuse to grant (the start then fails with EPERM): run a
        # plain copy. It keeps its name: KWin loads its own platform plugin only
        # under it.
        bin_dir = os.path.join(self.dir, "bin")
        os.makedirs(bin_dir)
        kwin = os.path.join(bin_dir, "kwin_wayland")
        shutil.copy(KWIN, kwin)
        env_file = os.path.join(self.dir, "session.env")
        script = os.path.join(self.dir, "session.sh")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nenv > '{env_file}.part' && mv '{env_file}.part' '{env_file}'\nexec sleep 1000000\n")
        os.chmod(script, 0o755)
        self.kwin = self._spawn("kwin", [kwin, "--virtual", "--xwayland", "--socket", SOCKET, "--no-lockscreen",
                                         "--width", "1280", "--height", "800", "--exit-with-session", script], env)
        try:
            wait_for(lambda: os.path.exists(env_file) or self.kwin.proc.poll() is not None, 20,
                     "KWin's session")
        except TestFailure:
            raise CannotStart("KWin did not start in 20 s:\n" + "\n".join(self.kwin.output()[-20:]))
        if self.kwin.proc.poll() is not None:
            raise CannotStart("KWin could not start:\n" + "\n".join(self.kwin.output()[-20:]))
        child_env = dict(line.split("=", 1) for line in open(env_file).read().splitlines() if "=" in line)
        env["WAYLAND_DISPLAY"] = SOCKET
        env["DISPLAY"] = child_env.get("DISPLAY", "")
        env["XDG_SESSION_TYPE"] = "wayland"
        self.env = env
        # KDE's back end is a Qt program: on the compositor itself. As in a
        # Plasma 5 session, what it opens goes through KDE's opener (its
        # BindShortcuts opens System Settings).
        back_end_env = dict(env, QT_QPA_PLATFORM="wayland", KDE_SESSION_VERSION="5")
        self.kde = self._spawn("portal-kde", [KDE_BACK_END], back_end_env)
        self.wait_bus_name("org.freedesktop.impl.portal.desktop.kde", 20)
        self.portal = self._spawn("portal", [PORTAL], env)
        self.wait_bus_name("org.freedesktop.portal.Desktop", 20)
        return self

    def _spawn(self, name, argv, env, stdin=False):
        p = Process(name, argv, env, stdin)
        self.processes.append(p)
        return p

    def bus_names(self):
        out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                              "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                             env=self.env, capture_output=True, text=True, timeout=10).stdout
        return out

    def wait_bus_name(self, name, timeout):
        wait_for(lambda: f'"{name}"' in self.bus_names(), timeout, f"{name} on the session bus")

    # --- what the cases start ------------------------------------------------
    def wayland_probe(self, program):
        """A native Wayland window filling the screen."""
        probe = self._spawn("wayland probe", [program], dict(self.env, QT_QPA_PLATFORM="wayland"))
        probe.wait_line("ready", 20)
        if "platform wayland" not in probe.output():
            raise TestFailure(f"the probe window is not a native Wayland window: {probe.output()[:2]}")
        return probe

    def xwayland_probe(self, program):
        """The X probe window (x11_probe) through XWayland, filling the screen."""
        probe = self._spawn("xwayland probe", [program, "window", "0", "0", "1280", "800"], self.env)
        probe.wait_line("ready", 20)
        return probe

    def driver(self, program, env=None):
        return self._spawn("portal driver", [program], env or self.env, stdin=True)

    def set_desktop_shortcut(self, component, action, qt_key):
        """Gives a shortcut another trigger, as the desktop's settings do
        (KWin's global-shortcut service, a Qt key code)."""
        action_id = f"['{component}', '{action}', '', '']"
        result = subprocess.run(
            ["gdbus", "call", "--session", "-d", "org.kde.kglobalaccel", "-o", "/kglobalaccel",
             "-m", "org.kde.KGlobalAccel.setForeignShortcut", action_id, f"[{qt_key}]"],
            env=self.env, capture_output=True, text=True, timeout=10)
        if result.returncode != 0:
            raise TestFailure(f"the desktop's shortcut service refused the change: {result.stderr}")

    def keyboard(self):
        return Keyboard(self.env)

    def bus_monitor(self, match):
        """dbus-monitor on the session bus with this match rule, once it watches."""
        monitor = self._spawn("bus monitor", ["dbus-monitor", "--session", match], self.env)
        # Its first lines are the bus's greeting to a new monitor.
        monitor.wait_line("signal", 10)
        return monitor

    def shortcut_owners(self):
        """(name, name shown) of each owner of global shortcuts, as the
        desktop's shortcut settings list them (KDE's global-shortcut service)."""
        result = subprocess.run(["gdbus", "call", "--session", "-d", "org.kde.kglobalaccel", "-o", "/kglobalaccel",
                                 "-m", "org.kde.KGlobalAccel.allMainComponents"],
                                env=self.env, capture_output=True, text=True, timeout=10)
        check(result.returncode == 0, f"the desktop's shortcut service: {result.stderr}")
        return re.findall(r"\['([^']*)', '([^']*)', '[^']*', '[^']*'\]", result.stdout)

    # --- what KWin shows -------------------------------------------------------
    _queries = itertools.count(1)

    def windows(self):
        """The windows KWin manages, as KWin's scripting sees them: a dict
        each with caption, native (a Wayland client, not an XWayland one),
        active, minimized and transient_for (the caption of its parent)."""
        mark = f"q{next(self._queries)}"
        script = os.path.join(self.dir, f"{mark}.js")
        with open(script, "w") as f:
            f.write("var all = workspace.clientList(); var active = workspace.activeClient;\n"
                    "for (var i = 0; i < all.length; ++i) { var w = all[i];\n"
                    f"  print('{mark} ' + JSON.stringify({{caption: w.caption, native: w.windowId === undefined,\n"
                    "    active: w === active, minimized: w.minimized,\n"
                    "    transient_for: w.transientFor ? w.transientFor.caption : null})); }\n"
                    f"print('{mark} end');\n")
        mark_at = len(self.kwin.output())
        for method, args in (("loadScript", [script, mark]), ("start", [])):
            result = subprocess.run(["gdbus", "call", "--session", "-d", "org.kde.KWin", "-o", "/Scripting",
                                     "-m", f"org.kde.kwin.Scripting.{method}", *args],
                                    env=self.env, capture_output=True, text=True, timeout=10)
            check(result.returncode == 0, f"KWin's scripting refused {method}: {result.stderr}")
        self.kwin.wait_line(f"js: {mark} end", 10, after=mark_at)
        subprocess.run(["gdbus", "call", "--session", "-d", "org.kde.KWin", "-o", "/Scripting",
                        "-m", "org.kde.kwin.Scripting.unloadScript", mark],
                       env=self.env, capture_output=True, text=True, timeout=10)
        prefix = f"js: {mark} {{"
        return [json.loads(line[len(prefix) - 1:]) for line in self.kwin.output()[mark_at:]
                if line.startswith(prefix)]

    def activation_probe(self, program):
        """A bare Wayland window that asks for an activation token once it
        has the keyboard focus, as a launcher does."""
        probe = self._spawn("activation probe", [program], self.env)
        probe.wait_line("ready", 20)
        return probe

    # --- end -----------------------------------------------------------------
    def diagnostics(self):
        parts = []
        for p in self.processes:
            parts.append(f"--- {p.name} (exit {p.proc.poll()}):\n" + "\n".join(p.output()[-25:]))
        return "\n".join(parts)

    def close(self):
        for p in reversed(self.processes):
            p.stop()
        end_bus(self._bus)
        remove_tree(self.dir)


class Keyboard:
    """Presses keys through a RemoteDesktop session of its own, as a physical
    keyboard would (evdev key codes: F8 is 66)."""

    def __init__(self, env):
        self._helper = Process("keyboard", ["/usr/bin/python3", os.path.join(os.path.dirname(__file__),
                                                                              "portal_keyboard.py")],
                               env, stdin=True)
        self._helper.wait_line("ready", 20)

    def tap(self, *codes):
        """Presses the keys in order, then releases them in reverse; gives the
        CLOCK_MONOTONIC time (ns) just before the first press was sent."""
        return int(self._helper.ask("tap " + " ".join(str(c) for c in codes), "done").split()[1])

    def press(self, code):
        self._helper.ask(f"press {code}", "done")

    def release(self, code):
        self._helper.ask(f"release {code}", "done")

    def close(self):
        self._helper.stop()
