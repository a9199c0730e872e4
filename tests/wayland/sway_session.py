"""A private headless sway session for the tests: sway 1.7 (headless back
end, pixman renderer, XWayland on demand) run as the unprivileged user
`nobody` (sway refuses root) under a fresh HOME and XDG_RUNTIME_DIR, a
private session bus that offers no portal (as on a sway desktop), a
keyboard through the wlroots virtual-keyboard protocol (`wtype`), and the
processes the cases start. Every process is ended by its id on close; every
wait is bounded.
"""
import json
import os
import pwd
import select
import subprocess
import tempfile
import time

from kwin_session import CannotStart, Process, TestFailure, check, end_bus, remove_tree, wait_for

SWAY = "/usr/bin/sway"
SWAYMSG = "/usr/bin/swaymsg"
WTYPE = "/usr/bin/wtype"
USER = "nobody"

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={path}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SwaySession:
    def __init__(self, config=""):
        """`config`: lines of the user's sway configuration."""
        self.dir = tempfile.mkdtemp(prefix="pulsator-sway-")
        self.user_config = config
        self.processes = []
        self.env = None
        self._bus = None

    def own(self, path):
        user = pwd.getpwnam(USER)
        os.chown(path, user.pw_uid, user.pw_gid)

    @staticmethod
    def as_user(*argv):
        """A command line run as sway's user."""
        return ["setpriv", "--reuid", USER, "--regid", "nogroup", "--clear-groups", *argv]

    @property
    def config_path(self):
        return os.path.join(self.dir, "home", ".config", "sway", "config")

    # --- start -------------------------------------------------------------
    def start(self):
        # A missing package is a machine without the install step: that fails.
        for need in (SWAY, SWAYMSG, WTYPE, "/usr/bin/Xwayland", "/usr/bin/setpriv"):
            if not os.path.exists(need):
                raise TestFailure(f"{need} is missing (scripts/install_deps.sh installs it)")
        os.chmod(self.dir, 0o755)  # sway's user passes through to its folders
        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "runtime")
        os.makedirs(os.path.dirname(self.config_path))
        os.makedirs(runtime, mode=0o700)
        for path in (home, os.path.join(home, ".config"), os.path.dirname(self.config_path), runtime):
            self.own(path)
        self.env_file = os.path.join(runtime, "session.env")
        self.write_config(self.user_config)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                            "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "SESSION_MANAGER", "XDG_CONFIG_HOME",
                            "PULSATOR_FORCE_X11")}
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CURRENT_DESKTOP="sway", XDG_SESSION_TYPE="wayland")
        # A bus with no services to start: no portal answers, as on sway.
        bus_config = os.path.join(self.dir, "bus.conf")
        with open(bus_config, "w") as f:
            f.write(BUS_CONFIG.format(path=os.path.join(self.dir, "bus")))
        bus = subprocess.Popen(["dbus-daemon", "--nofork", "--print-address=1", f"--config-file={bus_config}"],
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               start_new_session=True)
        self._bus = bus
        ready, _, _ = select.select([bus.stdout], [], [], 10)
        if not ready:
            raise TestFailure("the session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        sway_env = dict(env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        self.sway = self._spawn("sway", self.as_user(SWAY), sway_env)
        try:
            wait_for(lambda: os.path.exists(self.env_file) or self.sway.proc.poll() is not None, 20,
                     "sway's session")
        except TestFailure:
            raise CannotStart("sway did not start in 20 s:\n" + "\n".join(self.sway.output()[-20:]))
        if self.sway.proc.poll() is not None:
            raise CannotStart("sway could not start:\n" + "\n".join(self.sway.output()[-20:]))
        child_env = dict(line.split("=", 1) for line in open(self.env_file).read().splitlines() if "=" in line)
        for name in ("WAYLAND_DISPLAY", "SWAYSOCK", "DISPLAY"):
            check(child_env.get(name), f"sway's session has no {name}")
            env[name] = child_env[name]
        # The runtime folder is sway's user's: the clients run as root keep
        # their temporary files in a folder of this session's own, apart from
        # every other session's on the machine.
        tmp = os.path.join(self.dir, "tmp")
        os.makedirs(tmp, mode=0o700)
        env["TMPDIR"] = tmp
        self.env = env
        return self

    def write_config(self, lines):
        """The user's configuration, read at sway's start and at a reload;
        its first line tells the tests sway's environment."""
        with open(self.config_path, "w") as f:
            f.write(f"exec env > {self.env_file}.part && mv {self.env_file}.part {self.env_file}\n"
                    "default_border none\n" + lines)
        os.chmod(self.config_path, 0o644)

    def _spawn(self, name, argv, env, stdin=False):
        p = Process(name, argv, env, stdin)
        self.processes.append(p)
        return p

    # --- sway's IPC --------------------------------------------------------------
    def swaymsg(self, *args, ok=True):
        result = subprocess.run([SWAYMSG, "-r", *args], env=self.env, capture_output=True, text=True, timeout=10)
        if ok:
            check(result.returncode == 0, f"swaymsg {' '.join(args)}: {result.stdout}{result.stderr}")
        return result

    def windows(self):
        """The windows sway manages: dicts with name (the title), native (a
        Wayland client, not an XWayland one) and focused."""
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found.append({"name": node.get("name"), "native": node.get("shell") == "xdg_shell",
                              "focused": node.get("focused"), "pid": node.get("pid")})
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.swaymsg("-t", "get_tree").stdout))
        return found

    def reload(self):
        self.swaymsg("reload")

    # --- what the cases start ------------------------------------------------
    def wayland_probe(self, program):
        """A native Wayland window filling the screen, the pointer over it."""
        probe = self._spawn("wayland probe", [program], dict(self.env, QT_QPA_PLATFORM="wayland"))
        probe.wait_line("ready", 20)
        if "platform wayland" not in probe.output():
            raise TestFailure(f"the probe window is not a native Wayland window: {probe.output()[:2]}")
        return probe

    def type_keys(self, *args):
        """wtype's arguments: -k KEY taps, -P KEY presses, -p KEY releases,
        -M/-m MOD press/release a modifier, -s MS waits."""
        result = subprocess.run([WTYPE, *args], env=self.env, capture_output=True, text=True, timeout=20)
        check(result.returncode == 0, f"wtype {' '.join(args)}: {result.stderr}")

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
