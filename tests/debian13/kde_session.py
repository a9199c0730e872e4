"""A private headless KDE Plasma 6 session inside a Debian 13 root: its own
session bus, PipeWire, `kwin_wayland --virtual`, the permission a user's
"Allow" in KDE's remote-control dialog leaves, KDE's portal back end and the
portal front end, under a fresh HOME and XDG_RUNTIME_DIR. Every process is
ended by its id on close; every wait is bounded.

What differs from Plasma 5.27 (tests/wayland/kwin_session.py):
- KDE_FULL_SESSION=true makes KWin 6.3 end at once: it is not set.
- KDE's back end started by D-Bus activation before the display is known
  aborts: the bus's activation environment is set before anything starts.
- RemoteDesktop needs a running PipeWire and KService's database listing the
  back end's desktop file (an applications.menu, then kbuildsycoca6);
  otherwise CreateSession answers 2.
- The approval dialog needs Plasma's QML, which the root leaves out: the
  session seeds what the user's "Allow" leaves instead (permission store
  table `kde-authorized`, id `remote-desktop`, the empty app id of a program
  outside a sandbox).
"""
import glob
import os
import select
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wayland"))
from kwin_session import (CannotStart, Keyboard, Process, TestFailure, check, end_bus,  # noqa: E402,F401
                          remove_tree, wait_for)

KWIN = "/usr/bin/kwin_wayland"
PORTAL = "/usr/libexec/xdg-desktop-portal"
KDE_SERVICE = "/usr/share/dbus-1/services/org.freedesktop.impl.portal.desktop.kde.service"
SOCKET = "wayland-pulsator-test"
MENU = """<!DOCTYPE Menu PUBLIC "-//freedesktop//DTD Menu 1.0//EN"
 "http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd">
<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/><Include><All/></Include></Menu>
"""


def service_program(service_file):
    """The program a D-Bus service file starts."""
    for line in open(service_file):
        if line.startswith("Exec="):
            return line[len("Exec="):].split()[0]
    raise TestFailure(f"{service_file} names no program")


def find_program(name):
    found = shutil.which(name) or next(iter(glob.glob(f"/usr/lib/*/libexec/kf6/{name}")), None)
    if not found:
        raise TestFailure(f"{name} is missing from the root")
    return found


class Kde6Session:
    def __init__(self, allowed=True):
        self.dir = tempfile.mkdtemp(prefix="pulsator-kde6-")
        self.allowed = allowed
        self.processes = []
        self.env = None
        self._bus = None

    def start(self):
        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        back_end = service_program(KDE_SERVICE)
        for need in (KWIN, PORTAL, back_end):
            if not os.path.exists(need):
                raise TestFailure(f"{need} is missing from the root")
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                            "KDE_FULL_SESSION", "SESSION_MANAGER")}
        config = os.path.join(home, ".config")
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CURRENT_DESKTOP="KDE", XDG_SESSION_TYPE="wayland",
                   XDG_SESSION_DESKTOP="KDE", KDE_SESSION_VERSION="6", XDG_CONFIG_HOME=config,
                   XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   WAYLAND_DISPLAY=SOCKET, QT_QPA_PLATFORM="wayland")
        os.makedirs(os.path.join(config, "menus"))
        with open(os.path.join(config, "menus", "applications.menu"), "w") as f:
            f.write(MENU)
        # What the bus starts on demand writes to the bus's own output: kept,
        # since KWin may have the bus start the back end before this session
        # does (the session's copy then ends, the name being taken).
        self.bus_log = os.path.join(self.dir, "bus.log")
        with open(self.bus_log, "w") as log:
            bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                    f"--address=unix:path={self.dir}/bus"], env=env, stdout=subprocess.PIPE,
                                   stderr=log, text=True, start_new_session=True)
        self._bus = bus
        ready, _, _ = select.select([bus.stdout], [], [], 10)
        if not ready:
            raise CannotStart("the session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self.env = env
        # Whatever the bus starts on demand (the back end, the permission
        # store, the document portal) knows the display from the start.
        self._run(["dbus-update-activation-environment", *[f"{k}={v}" for k, v in env.items()
                                                          if k != "DBUS_SESSION_BUS_ADDRESS"]])
        self._run([find_program("kbuildsycoca6"), "--noincremental"])
        self.pipewire = self._spawn("pipewire", ["pipewire"], env)
        wait_for(lambda: os.path.exists(os.path.join(runtime, "pipewire-0")) or self.pipewire.proc.poll() is not None,
                 10, "PipeWire's socket")
        check(self.pipewire.proc.poll() is None, "PipeWire ended:\n" + "\n".join(self.pipewire.output()[-10:]))
        self.kwin = self._start_kwin(env)
        if self.allowed:
            self._run(["gdbus", "call", "--session", "-d", "org.freedesktop.impl.portal.PermissionStore",
                       "-o", "/org/freedesktop/impl/portal/PermissionStore",
                       "-m", "org.freedesktop.impl.portal.PermissionStore.SetPermission",
                       "kde-authorized", "true", "remote-desktop", "", "['yes']"])
        self.kde = self._spawn("portal-kde", [back_end], env)
        self.wait_bus_name("org.freedesktop.impl.portal.desktop.kde", 20)
        self.portal = self._spawn("portal", [PORTAL], env)
        self.wait_bus_name("org.freedesktop.portal.Desktop", 20)
        return self

    def _start_kwin(self, env):
        """The packaged KWin; a plain copy (named kwin_wayland: KWin loads its
        platform plugin only under that name) where its file capability is
        refused."""
        env_file = os.path.join(self.dir, "session.env")
        script = os.path.join(self.dir, "session.sh")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nenv > '{env_file}.part' && mv '{env_file}.part' '{env_file}'\nexec sleep 1000000\n")
        os.chmod(script, 0o755)
        kwin_env = {k: v for k, v in env.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        argv = ["--virtual", "--socket", SOCKET, "--no-lockscreen", "--width", "1280", "--height", "800",
                "--exit-with-session", script]
        for binary in (KWIN, None):
            if binary is None:
                copy_dir = os.path.join(self.dir, "bin")
                os.makedirs(copy_dir)
                binary = os.path.join(copy_dir, "kwin_wayland")
                shutil.copy(KWIN, binary)
            try:
                kwin = self._spawn("kwin", [binary, *argv], kwin_env)
            except PermissionError:
                continue
            try:
                wait_for(lambda: os.path.exists(env_file) or kwin.proc.poll() is not None, 30, "KWin's session")
            except TestFailure:
                raise CannotStart("KWin did not start in 30 s:\n" + "\n".join(kwin.output()[-20:]))
            if kwin.proc.poll() is None:
                return kwin
            if "Operation not permitted" not in "\n".join(kwin.output()):
                break
        raise CannotStart("KWin could not start:\n" + "\n".join(kwin.output()[-20:]))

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

    def permissions(self):
        """What the permission store holds for KDE's remote control."""
        return self._run(["gdbus", "call", "--session", "-d", "org.freedesktop.impl.portal.PermissionStore",
                          "-o", "/org/freedesktop/impl/portal/PermissionStore",
                          "-m", "org.freedesktop.impl.portal.PermissionStore.Lookup",
                          "kde-authorized", "remote-desktop"]).strip()

    def wayland_probe(self, program):
        """A native Wayland window filling the screen."""
        probe = self._spawn("wayland probe", [program], self.env)
        probe.wait_line("ready", 20)
        if "platform wayland" not in probe.output():
            raise TestFailure(f"the probe window is not a native Wayland window: {probe.output()[:2]}")
        return probe

    def keyboard(self):
        return Keyboard(self.env)

    def back_end_output(self):
        """KDE's back end's lines, whether this session or the bus started it."""
        with open(self.bus_log, errors="replace") as log:
            return self.kde.output() + log.read().splitlines()

    def diagnostics(self):
        with open(self.bus_log, errors="replace") as log:
            started = log.read().splitlines()[-25:]
        return "\n".join([f"--- {p.name} (exit {p.proc.poll()}):\n" + "\n".join(p.output()[-25:])
                          for p in self.processes] + ["--- started by the bus:\n" + "\n".join(started)])

    def close(self):
        for p in reversed(self.processes):
            p.stop()
        end_bus(self._bus)
        remove_tree(self.dir)
