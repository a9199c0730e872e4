"""A stand-in for the desktop's RemoteDesktop and GlobalShortcuts portals,
for what a real compositor cannot be made to do on cue: refuse the session,
end it, vanish, keep or refuse a permission, bind shortcuts the other way,
answer in a shape no portal should, or have another bus client send the
portal's signals.

  mock_portal.py MODE [--remote-desktop-version N] [--shortcuts HOW]
    MODE: allow | refuse | slow (each click answered after 100 ms, as a busy
          desktop does)
    --remote-desktop-version 2: SelectDevices takes persist_mode and
          restore_token; Start with persist_mode 2 answers a new restore_token
          (each token is good for one start); a token it did not give, or gave
          and saw used, makes Start answer 2
    --shortcuts bind-at-create: CreateSession binds the shortcuts in its
          options and a listing shows them (KDE Plasma up to 6.3);
          bind-on-request: only BindShortcuts binds, and a listing shows what
          was ever bound (KDE 6.4, GNOME 48); without it, no GlobalShortcuts
Owns org.freedesktop.portal.Desktop on the session bus, prints "ready", then
one line per call it gets: "call NotifyPointerButton 272 1", "call Close" (of
any session), "select persist_mode=2 restore_token=..." (SelectDevices'
options), "start CODE" (Start's answer), "shortcuts CreateSession",
"shortcuts ListShortcuts", "shortcuts BindShortcuts hot-key-F8 ...";
and for every method call or property read on any of its objects a line
"got SENDER METHOD" ("got :1.5 CreateSession", "got :1.5 Get version").
A bound shortcut is listed with its preferred trigger as the trigger.
Commands on standard input: "end" emits the click session's Closed signal;
"allow" and "refuse" change the mode for the next start;
"malformed INTERFACE.METHOD results SHAPE" makes the next Response to that
method carry results of that D-Bus type instead of a{sv};
"malformed GlobalShortcuts.ListShortcuts|BindShortcuts shortcuts SHAPE"
makes the next list of shortcuts in that method's answer that type instead
of a(sa{sv});
"press ID" emits Activated and Deactivated for that shortcut;
"signals ID A,A,D" emits that sequence of Activated (A) and Deactivated (D)
for it, as desktops send them for one held key (KWin 5.27 repeats A while
held, GNOME 48 sends A at the press and again at the release);
"spoof-refusal" has another bus client answer the next Start with a refusal
before the portal answers it; "spoof-end" and "spoof-press ID" have that
client send the session's Closed and the shortcut's Activated, both to
everyone and to the last caller alone.
"""
import argparse
import sys

import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

XML = """
<node>
  <interface name="org.freedesktop.portal.RemoteDesktop">
    <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="SelectDevices"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/></method>
    <method name="Start"><arg type="o" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="NotifyPointerButton"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="i" direction="in"/><arg type="u" direction="in"/></method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
    <signal name="Closed"><arg type="a{sv}"/></signal>
  </interface>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="BindShortcuts"><arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/>
      <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="ListShortcuts"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/></method>
    <signal name="Activated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
    <signal name="Deactivated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.host.portal.Registry">
    <method name="Register"><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/></method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""
NODE = Gio.DBusNodeInfo.new_for_xml(XML)
REMOTE_DESKTOP, SESSION, GLOBAL_SHORTCUTS = (NODE.lookup_interface(f"org.freedesktop.portal.{name}")
                                             for name in ("RemoteDesktop", "Session", "GlobalShortcuts"))
REGISTRY = NODE.lookup_interface("org.freedesktop.host.portal.Registry")
SHORTCUTS_INTERFACE = "org.freedesktop.portal.GlobalShortcuts"
parser = argparse.ArgumentParser()
parser.add_argument("mode", choices=("allow", "refuse", "slow"))
parser.add_argument("--remote-desktop-version", type=int, default=1)
parser.add_argument("--shortcuts", choices=("bind-at-create", "bind-on-request"))
# The host app-id registry (portal front ends from 1.19): Register names the
# caller's app id, refused once the caller has made another portal call.
parser.add_argument("--registry", action="store_true")
options = parser.parse_args()
mode = options.mode
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
# Another client on the same bus, for signals that claim to be the portal's.
spoofer = Gio.DBusConnection.new_for_address_sync(
    Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None),
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
session_path = None
# Every session object, by path: its registration, dropped at its Close.
sessions = {}
# RemoteDesktop: the options SelectDevices got, by session; the restore
# tokens given and not yet used.
selected = {}
tokens = set()
issued = 0
# GlobalShortcuts: what is bound, by shortcut id (its trigger); the shortcuts
# each session was created with; the latest session, whose shortcuts "press"
# fires.
bound = {}
created_with = {}
shortcuts_session = None
# Answers of the wrong shape still due: "Interface.Method" -> ("results" |
# "shortcuts", D-Bus type).
malformed = {}
spoof_refusal = False
last_caller = None
# A value of each shape a malformed answer may take.
SAMPLES = {
    "a(ss)": [("session_handle", "/org/freedesktop/portal/desktop/session/x/y")],
    "a{ss}": {"session_handle": "/org/freedesktop/portal/desktop/session/x/y"},
    "a{iv}": {1: GLib.Variant("s", "hot-key-F8")},
    "a(s)": [("hot-key-F8",)],
    "a(ia{sv})": [(1, {"trigger_description": GLib.Variant("s", "F8")})],
}


def say(text):
    print(text, flush=True)


def request_path(sender, token):
    return f"/org/freedesktop/portal/desktop/request/{sender[1:].replace('.', '_')}/{token}"


def respond(sender, token, code, results, method, delay_ms=0):
    """Answers the request `token` of `method` ("Interface.Method"), in the
    wrong shape where one is due for it."""
    path = request_path(sender, token)
    shape = malformed.get(method)
    if shape and shape[0] == "shortcuts" and "shortcuts" in results:
        del malformed[method]
        results = dict(results, shortcuts=GLib.Variant(shape[1], SAMPLES[shape[1]]))
    answer = GLib.Variant("(ua{sv})", (code, results))
    if shape and shape[0] == "results":
        del malformed[method]
        answer = GLib.Variant(f"(u{shape[1]})", (code, SAMPLES[shape[1]]))
    emit = lambda: bus.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response", answer) and False
    if delay_ms:
        GLib.timeout_add(delay_ms, emit)
    else:
        GLib.idle_add(emit)
    return path


def spoof(signal_path, interface, name, value):
    """The signal from the other client: to everyone, then to the last caller."""
    for destination in (None, last_caller):
        spoofer.emit_signal(destination, signal_path, interface, name, value)
    spoofer.flush_sync(None)


def new_session(conn, sender, options):
    path = (f"/org/freedesktop/portal/desktop/session/{sender[1:].replace('.', '_')}/"
            f"{options['session_handle_token']}")
    if path not in sessions:
        sessions[path] = conn.register_object(path, SESSION, on_call, None, None)
    return path


def shortcut_list(ids):
    return GLib.Variant("a(sa{sv})", [(i, {"description": GLib.Variant("s", f"mock {i}"),
                                           "trigger_description": GLib.Variant("s", bound[i])})
                                      for i in ids])


def on_remote_desktop(conn, sender, method, args, invocation):
    global session_path, issued, spoof_refusal
    if method == "CreateSession":
        session_path = new_session(conn, sender, args[0])
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[0]["handle_token"], 0,
                                                             {"session_handle": GLib.Variant("s", session_path)},
                                                             "RemoteDesktop.CreateSession"),)))
    elif method == "SelectDevices":
        chosen = {k: v for k, v in args[1].items() if k in ("persist_mode", "restore_token")}
        if options.remote_desktop_version < 2 and chosen:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.InvalidArgs",
                                         f"version 1 takes no {', '.join(chosen)}")
            return
        selected[args[0]] = chosen
        say(" ".join(["select"] + [f"{k}={v}" for k, v in sorted(chosen.items())]))
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[1]["handle_token"], 0, {},
                                                             "RemoteDesktop.SelectDevices"),)))
    elif method == "Start":
        chosen = selected.get(args[0], {})
        code, results = 0, {"devices": GLib.Variant("u", 2)}
        if mode == "refuse":
            code, results = 1, {}
        elif "restore_token" in chosen:
            if chosen["restore_token"] in tokens:
                tokens.discard(chosen["restore_token"])
            else:
                code, results = 2, {}
        if code == 0 and chosen.get("persist_mode") == 2:
            issued += 1
            tokens.add(f"token{issued}")
            results["restore_token"] = GLib.Variant("s", f"token{issued}")
        say(f"start {code}")
        delay_ms = 0
        if spoof_refusal:
            # The false "no" comes first; the portal's own answer after it.
            spoof_refusal = False
            delay_ms = 300
            spoof(request_path(sender, args[2]["handle_token"]), "org.freedesktop.portal.Request", "Response",
                  GLib.Variant("(ua{sv})", (1, {})))
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[2]["handle_token"], code, results,
                                                             "RemoteDesktop.Start", delay_ms),)))
    elif method == "NotifyPointerButton":
        say(f"call NotifyPointerButton {args[2]} {args[3]}")
        if mode == "slow":
            GLib.timeout_add(100, lambda: invocation.return_value(None) and False)
        else:
            invocation.return_value(None)
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def on_global_shortcuts(conn, sender, method, args, invocation):
    global shortcuts_session
    if method == "CreateSession":
        path = new_session(conn, sender, args[0])
        shortcuts_session = path
        asked = [(i, props) for i, props in args[0].get("shortcuts", [])]
        created_with[path] = [i for i, _ in asked]
        if options.shortcuts == "bind-at-create":
            for i, props in asked:
                bound.setdefault(i, props.get("preferred_trigger", ""))
        say("shortcuts CreateSession")
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[0]["handle_token"], 0,
                                                             {"session_handle": GLib.Variant("s", path)},
                                                             "GlobalShortcuts.CreateSession"),)))
    elif method == "BindShortcuts":
        ids = [i for i, _ in args[1]]
        for i, props in args[1]:
            bound.setdefault(i, props.get("preferred_trigger", ""))
        say(" ".join(["shortcuts BindShortcuts"] + ids))
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[3]["handle_token"], 0,
                                                             {"shortcuts": shortcut_list(ids)},
                                                             "GlobalShortcuts.BindShortcuts"),)))
    elif method == "ListShortcuts":
        if options.shortcuts == "bind-at-create":
            ids = [i for i in created_with.get(args[0], []) if i in bound]
        else:
            ids = sorted(bound)
        say("shortcuts ListShortcuts")
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[1]["handle_token"], 0,
                                                             {"shortcuts": shortcut_list(ids)},
                                                             "GlobalShortcuts.ListShortcuts"),)))
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


# The callers that made a portal call other than Register.
known_callers = set()


def on_call(conn, sender, path, iface, method, params, invocation):
    global last_caller
    say(f"got {sender} {method}")
    last_caller = sender
    args = params.unpack()
    if iface == "org.freedesktop.host.portal.Registry" and method == "Register":
        if sender in known_callers:
            say(f"register refused {args[0]}")
            invocation.return_dbus_error("org.freedesktop.portal.Error.Failed",
                                         "Connection already associated with an application ID")
        else:
            say(f"register {args[0]}")
            invocation.return_value(None)
        return
    known_callers.add(sender)
    if iface == "org.freedesktop.portal.Session" and method == "Close":
        say("call Close")
        if path in sessions:
            conn.unregister_object(sessions.pop(path))
        invocation.return_value(None)
    elif iface == "org.freedesktop.portal.RemoteDesktop":
        on_remote_desktop(conn, sender, method, args, invocation)
    elif iface == SHORTCUTS_INTERFACE:
        on_global_shortcuts(conn, sender, method, args, invocation)
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def on_property(conn, sender, path, iface, name):
    say(f"got {sender} Get {name}")
    known_callers.add(sender)
    if iface == "org.freedesktop.portal.RemoteDesktop":
        return GLib.Variant("u", options.remote_desktop_version)
    return GLib.Variant("u", 1)


bus.register_object("/org/freedesktop/portal/desktop", REMOTE_DESKTOP, on_call, on_property, None)
if options.shortcuts:
    bus.register_object("/org/freedesktop/portal/desktop", GLOBAL_SHORTCUTS, on_call, on_property, None)
if options.registry:
    bus.register_object("/org/freedesktop/portal/desktop", REGISTRY, on_call, on_property, None)


def shortcut_signal(shortcut_id):
    return GLib.Variant("(osta{sv})", (shortcuts_session or "/", shortcut_id, 0, {}))


def on_name(*_):
    say("ready")


Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, on_name, None)


def on_stdin(channel, condition):
    global mode, spoof_refusal
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    words = line.split()
    if line.strip() in ("allow", "refuse", "slow"):
        mode = line.strip()
        say(f"mode {mode}")
    elif line.strip() == "end" and session_path:
        bus.emit_signal(None, session_path, "org.freedesktop.portal.Session", "Closed",
                        GLib.Variant("(a{sv})", ({},)))
        say("ended")
    elif words[:1] == ["malformed"] and len(words) == 4:
        malformed[words[1]] = (words[2], words[3])
        say(f"malformed {words[1]}")
    elif words[:1] == ["press"] and len(words) == 2:
        for name in ("Activated", "Deactivated"):
            bus.emit_signal(None, "/org/freedesktop/portal/desktop", SHORTCUTS_INTERFACE, name,
                            shortcut_signal(words[1]))
        say("pressed")
    elif words[:1] == ["signals"] and len(words) == 3:
        names = {"A": "Activated", "D": "Deactivated"}
        for letter in words[2].split(","):
            bus.emit_signal(None, "/org/freedesktop/portal/desktop", SHORTCUTS_INTERFACE, names[letter],
                            shortcut_signal(words[1]))
        say("signalled")
    elif line.strip() == "spoof-refusal":
        spoof_refusal = True
        say("spoofing")
    elif line.strip() == "spoof-end" and session_path:
        spoof(session_path, "org.freedesktop.portal.Session", "Closed", GLib.Variant("(a{sv})", ({},)))
        say("spoofed")
    elif words[:1] == ["spoof-press"] and len(words) == 2:
        for name in ("Activated", "Deactivated"):
            spoof("/org/freedesktop/portal/desktop", SHORTCUTS_INTERFACE, name, shortcut_signal(words[1]))
        say("spoofed")
    return True


loop = GLib.MainLoop()
GLib.io_add_watch(GLib.IOChannel.unix_new(0), GLib.IO_IN | GLib.IO_HUP, on_stdin)
loop.run()
