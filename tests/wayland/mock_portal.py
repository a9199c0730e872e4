"""A stand-in for the desktop's RemoteDesktop portal, for what a real
compositor cannot be made to do on cue: refuse the session, end it, vanish.

  mock_portal.py MODE      MODE: allow | refuse | slow (each click answered
                           after 100 ms, as a busy desktop does)
Owns org.freedesktop.portal.Desktop on the session bus, prints "ready", then
one line per call it gets ("call NotifyPointerButton 272 1", "call Close").
Commands on standard input: "end" emits the session's Closed signal; "allow"
and "refuse" change the mode for the next start.
"""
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
</node>
"""
NODE = Gio.DBusNodeInfo.new_for_xml(XML)
mode = sys.argv[1]
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
session_path = None


def say(text):
    print(text, flush=True)


def respond(sender, token, code, results):
    path = f"/org/freedesktop/portal/desktop/request/{sender[1:].replace('.', '_')}/{token}"
    GLib.idle_add(lambda: bus.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                                          GLib.Variant("(ua{sv})", (code, results))) and False)
    return path


def on_call(conn, sender, path, iface, method, params, invocation):
    global session_path
    args = params.unpack()
    if method == "CreateSession":
        options = args[0]
        session_path = (f"/org/freedesktop/portal/desktop/session/{sender[1:].replace('.', '_')}/"
                        f"{options['session_handle_token']}")
        conn.register_object(session_path, NODE.interfaces[1], on_call, None, None)
        invocation.return_value(GLib.Variant("(o)", (respond(sender, options["handle_token"], 0,
                                                             {"session_handle": GLib.Variant("s", session_path)}),)))
    elif method == "SelectDevices":
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[1]["handle_token"], 0, {}),)))
    elif method == "Start":
        refused = mode == "refuse"
        results = {} if refused else {"devices": GLib.Variant("u", 2)}
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[2]["handle_token"],
                                                             1 if refused else 0, results),)))
    elif method == "NotifyPointerButton":
        say(f"call NotifyPointerButton {args[2]} {args[3]}")
        if mode == "slow":
            GLib.timeout_add(100, lambda: invocation.return_value(None) and False)
        else:
            invocation.return_value(None)
    elif method == "Close":
        say("call Close")
        invocation.return_value(None)
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def on_property(conn, sender, path, iface, name):
    return GLib.Variant("u", 1)


bus.register_object("/org/freedesktop/portal/desktop", NODE.interfaces[0], on_call, on_property, None)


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
