"""A stand-in for the desktop's RemoteDesktop and GlobalShortcuts portals,
for what a real compositor cannot be made to do on cue: refuse the session,
end it, vanish, keep or refuse a permission, bind shortcuts the other way.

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
"shortcuts ListShortcuts", "shortcuts BindShortcuts hot-key-F8 ...". Commands on standard input: "end" emits the session's
Closed signal; "allow" and "refuse" change the mode for the next start.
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
</node>
"""
NODE = Gio.DBusNodeInfo.new_for_xml(XML)
REMOTE_DESKTOP, SESSION, GLOBAL_SHORTCUTS = (NODE.lookup_interface(f"org.freedesktop.portal.{name}")
                                             for name in ("RemoteDesktop", "Session", "GlobalShortcuts"))
parser = argparse.ArgumentParser()
parser.add_argument("mode", choices=("allow", "refuse", "slow"))
parser.add_argument("--remote-desktop-version", type=int, default=1)
parser.add_argument("--shortcuts", choices=("bind-at-create", "bind-on-request"))
options = parser.parse_args()
mode = options.mode
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
session_path = None
# RemoteDesktop: the options SelectDevices got, by session; the restore
# tokens given and not yet used.
selected = {}
tokens = set()
issued = 0
# GlobalShortcuts: what is bound, by shortcut id (its trigger); the shortcuts
# each session was created with.
bound = {}
created_with = {}


def say(text):
    print(text, flush=True)


def respond(sender, token, code, results):
    path = f"/org/freedesktop/portal/desktop/request/{sender[1:].replace('.', '_')}/{token}"
    GLib.idle_add(lambda: bus.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                                          GLib.Variant("(ua{sv})", (code, results))) and False)
    return path


def new_session(conn, sender, options):
    path = (f"/org/freedesktop/portal/desktop/session/{sender[1:].replace('.', '_')}/"
            f"{options['session_handle_token']}")
    try:
        conn.register_object(path, SESSION, on_call, None, None)
    except GLib.Error:
        pass  # the same token again: the object is there already
    return path


def shortcut_list(ids):
    return GLib.Variant("a(sa{sv})", [(i, {"description": GLib.Variant("s", f"mock {i}"),
                                           "trigger_description": GLib.Variant("s", bound[i])})
                                      for i in ids])


def on_remote_desktop(conn, sender, method, args, invocation):
    global session_path, issued
    if method == "CreateSession":
        session_path = new_session(conn, sender, args[0])
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[0]["handle_token"], 0,
                                                             {"session_handle": GLib.Variant("s", session_path)}),)))
    elif method == "SelectDevices":
        chosen = {k: v for k, v in args[1].items() if k in ("persist_mode", "restore_token")}
        if options.remote_desktop_version < 2 and chosen:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.InvalidArgs",
                                         f"version 1 takes no {', '.join(chosen)}")
            return
        selected[args[0]] = chosen
        say(" ".join(["select"] + [f"{k}={v}" for k, v in sorted(chosen.items())]))
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[1]["handle_token"], 0, {}),)))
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
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[2]["handle_token"], code, results),)))
    elif method == "NotifyPointerButton":
        say(f"call NotifyPointerButton {args[2]} {args[3]}")
        if mode == "slow":
            GLib.timeout_add(100, lambda: invocation.return_value(None) and False)
        else:
            invocation.return_value(None)
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def on_global_shortcuts(conn, sender, method, args, invocation):
    if method == "CreateSession":
        path = new_session(conn, sender, args[0])
        asked = [(i, props) for i, props in args[0].get("shortcuts", [])]
        created_with[path] = [i for i, _ in asked]
        if options.shortcuts == "bind-at-create":
            for i, props in asked:
                bound.setdefault(i, props.get("preferred_trigger", ""))
        say("shortcuts CreateSession")
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[0]["handle_token"], 0,
                                                             {"session_handle": GLib.Variant("s", path)}),)))
    elif method == "BindShortcuts":
        ids = [i for i, _ in args[1]]
        for i, props in args[1]:
            bound.setdefault(i, props.get("preferred_trigger", ""))
        say(" ".join(["shortcuts BindShortcuts"] + ids))
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[3]["handle_token"], 0,
                                                             {"shortcuts": shortcut_list(ids)}),)))
    elif method == "ListShortcuts":
        if options.shortcuts == "bind-at-create":
            ids = [i for i in created_with.get(args[0], []) if i in bound]
        else:
            ids = sorted(bound)
        say("shortcuts ListShortcuts")
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[1]["handle_token"], 0,
                                                             {"shortcuts": shortcut_list(ids)}),)))
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def on_call(conn, sender, path, iface, method, params, invocation):
    args = params.unpack()
    if iface == "org.freedesktop.portal.Session" and method == "Close":
        say("call Close")
        invocation.return_value(None)
    elif iface == "org.freedesktop.portal.RemoteDesktop":
        on_remote_desktop(conn, sender, method, args, invocation)
    elif iface == "org.freedesktop.portal.GlobalShortcuts":
        on_global_shortcuts(conn, sender, method, args, invocation)
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def on_property(conn, sender, path, iface, name):
    if iface == "org.freedesktop.portal.RemoteDesktop":
        return GLib.Variant("u", options.remote_desktop_version)
    return GLib.Variant("u", 1)


bus.register_object("/org/freedesktop/portal/desktop", REMOTE_DESKTOP, on_call, on_property, None)
if options.shortcuts:
    bus.register_object("/org/freedesktop/portal/desktop", GLOBAL_SHORTCUTS, on_call, on_property, None)


def on_name(*_):
    say("ready")


Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, on_name, None)


def on_stdin(channel, condition):
    global mode
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    if line.strip() in ("allow", "refuse", "slow"):
        mode = line.strip()
        say(f"mode {mode}")
    elif line.strip() == "end" and session_path:
        bus.emit_signal(None, session_path, "org.freedesktop.portal.Session", "Closed",
                        GLib.Variant("(a{sv})", ({},)))
        say("ended")
    return True


loop = GLib.MainLoop()
GLib.io_add_watch(GLib.IOChannel.unix_new(0), GLib.IO_IN | GLib.IO_HUP, on_stdin)
loop.run()
