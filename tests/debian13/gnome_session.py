"""A private headless GNOME 48 session inside a Debian 13 root: a system bus
of its own (gnome-shell 48 dies without one), a session bus, PipeWire,
`gnome-shell --headless --wayland`, GNOME's portal back end and the portal
front end, under a fresh HOME and XDG_RUNTIME_DIR. Its RemoteDesktop dialog
is answered through the accessibility bus, as a user's click would. Every
process is ended by its id on close; every wait is bounded.
"""
import os
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wayland"))
from kwin_session import (CannotStart, Keyboard, Process, TestFailure, check, end_bus,  # noqa: E402,F401
                          remove_tree, wait_for)

HERE = os.path.dirname(os.path.abspath(__file__))
SHELL = "/usr/bin/gnome-shell"
PORTAL = "/usr/libexec/xdg-desktop-portal"
GNOME_BACK_END = "/usr/libexec/xdg-desktop-portal-gnome"
SOCKET = "wayland-pulsator-test"


class GnomeSession:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="pulsator-gnome48-")
        self.processes = []
        self.env = None
        self._buses = []

    def _bus(self, kind, env, address):
        # What a bus starts on demand (GNOME's shortcut provider, the
        # accessibility bus ...) writes to the bus's own output: kept.
        with open(os.path.join(self.dir, f"{kind}-bus.log"), "w") as log:
            bus = subprocess.Popen(["dbus-daemon", f"--{kind}", "--nofork", "--nopidfile", "--print-address=1",
                                    f"--address={address}"], env=env, stdout=subprocess.PIPE,
                                   stderr=log, text=True, start_new_session=True)
        self._buses.append(bus)
        ready, _, _ = select.select([bus.stdout], [], [], 10)
        if not ready:
            raise CannotStart(f"the {kind} bus did not start")
        return bus.stdout.readline().strip()

    def start(self):
        for need in (SHELL, PORTAL, GNOME_BACK_END):
            if not os.path.exists(need):
                raise TestFailure(f"{need} is missing from the root")
        home, runtime = os.path.join(self.dir, "home"), os.path.join(self.dir, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM")}
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="wayland",
                   XDG_SESSION_DESKTOP="gnome", XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"))
        os.makedirs("/run/dbus", exist_ok=True)
        self._bus("system", env, "unix:path=/run/dbus/system_bus_socket")
        env["DBUS_SESSION_BUS_ADDRESS"] = self._bus("session", env, f"unix:path={self.dir}/bus")
        self.env = env
        self.pipewire = self._spawn("pipewire", ["pipewire"], env)
        self.shell = self._spawn("gnome-shell", [SHELL, "--headless", "--wayland", "--virtual-monitor", "1280x800",
                                                 "--wayland-display", SOCKET], env)
        try:
            wait_for(lambda: '"org.gnome.Shell"' in self.bus_names() or self.shell.proc.poll() is not None,
                     90, "gnome-shell")
        except TestFailure:
            raise CannotStart("gnome-shell did not start in 90 s:\n" + "\n".join(self.shell.output()[-20:]))
        if self.shell.proc.poll() is not None:
            raise CannotStart("gnome-shell could not start:\n" + "\n".join(self.shell.output()[-20:]))
        wait_for(lambda: os.path.exists(os.path.join(runtime, SOCKET)), 20, "gnome-shell's Wayland socket")
        env["WAYLAND_DISPLAY"] = SOCKET
        self._run(["dbus-update-activation-environment", *[f"{k}={v}" for k, v in env.items()
                                                          if k != "DBUS_SESSION_BUS_ADDRESS"]])
        self._spawn("portal-gnome", [GNOME_BACK_END], env)
        self.wait_bus_name("org.freedesktop.impl.portal.desktop.gnome", 60)
        self.portal = self._spawn("portal", [PORTAL], env)
        self.wait_bus_name("org.freedesktop.portal.Desktop", 60)
        return self

    def leave_overview(self):
        """GNOME starts in its overview, where no window has the keyboard."""
        self._run(["gdbus", "call", "--session", "-d", "org.gnome.Shell", "-o", "/org/gnome/Shell",
                   "-m", "org.freedesktop.DBus.Properties.Set", "org.gnome.Shell", "OverviewActive", "<false>"])

    def _run(self, argv):
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=60)
        check(result.returncode == 0, f"{' '.join(argv[:3])} failed: {result.stdout}{result.stderr}")
        return result.stdout

    def _spawn(self, name, argv, env, stdin=False):
        p = Process(name, argv, env, stdin)
        self.processes.append(p)
        return p

    def bus_names(self):
        return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                               "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                              env=self.env, capture_output=True, text=True, timeout=10).stdout

    def wait_bus_name(self, name, timeout):
        wait_for(lambda: f'"{name}"' in self.bus_names(), timeout, f"{name} on the session bus")

    def answer_dialog(self, how="allow"):
        """Answers GNOME's remote-desktop dialog through the accessibility bus."""
        result = subprocess.run(["python3", os.path.join(HERE, "gnome_dialog.py"), how],
                                env=self.env, capture_output=True, text=True, timeout=90)
        check(result.returncode == 0, f"the dialog could not be answered: {result.stdout}{result.stderr[-800:]}")
        return result.stdout

    def accessible_windows(self, program):
        """The program's top-level windows as the accessibility bus shows them."""
        import json
        result = subprocess.run(["python3", os.path.join(HERE, "..", "wayland", "accessible.py"), "windows",
                                 program], env=self.env, capture_output=True, text=True, timeout=30)
        check(result.returncode == 0, f"the accessibility bus could not be read: {result.stderr[-500:]}")
        windows = [json.loads(line) for line in result.stdout.splitlines()]
        return list({json.dumps(w, sort_keys=True): w for w in windows}.values())

    def keyboard(self):
        """A keyboard on a RemoteDesktop session of the test's own: its own
        dialog is answered too."""
        keyboard = Keyboard.__new__(Keyboard)
        keyboard._helper = Process("keyboard", ["python3", os.path.join(HERE, "..", "wayland", "portal_keyboard.py")],
                                   self.env, stdin=True)
        self.processes.append(keyboard._helper)
        self.answer_dialog("allow")
        keyboard._helper.wait_line("ready", 30)
        return keyboard

    def started_by_the_bus(self):
        """The lines of what the session bus started on demand."""
        with open(os.path.join(self.dir, "session-bus.log"), errors="replace") as log:
            return log.read().splitlines()

    def diagnostics(self):
        return "\n".join([f"--- {p.name} (exit {p.proc.poll()}):\n" + "\n".join(p.output()[-25:])
                          for p in self.processes]
                         + ["--- started by the bus:\n" + "\n".join(self.started_by_the_bus()[-25:])])

    def close(self):
        for p in reversed(self.processes):
            p.stop()
        for bus in reversed(self._buses):
            end_bus(bus)
        time.sleep(0.2)
        remove_tree(self.dir)
