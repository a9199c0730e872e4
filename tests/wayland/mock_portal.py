"""A stand-in for the desktop's RemoteDesktop and GlobalShortcuts portals,
for what a real compositor cannot be made to do on cue: refuse the session,
end it, vanish, answer in a shape no portal should, or have another bus
client send the portal's signals.

  mock_portal.py MODE      MODE: allow | refuse | slow (each click answered
                           after 100 ms, as a busy desktop does)
Owns org.freedesktop.portal.Desktop on the session bus, prints "ready", then
one line per call it gets ("call NotifyPointerButton 272 1", "call Close"),
and for every method call or property read on any of its objects a line
"got SENDER METHOD" ("got :1.5 CreateSession", "got :1.5 Get version").
The GlobalShortcuts session lists each bound shortcut with its preferred
trigger as the trigger.
Commands on standard input: "end" emits the click session's Closed signal;
"allow" and "refuse" change the mode for the next start;
"malformed INTERFACE.METHOD results SHAPE" makes the next Response to that
method carry results of that D-Bus type instead of a{sv};
"malformed GlobalShortcuts.ListShortcuts shortcuts SHAPE" makes the next
list of shortcuts that type instead of a(sa{sv});
"press ID" emits Activated and Deactivated for that shortcut;
"spoof-refusal" has another bus client answer the next Start with a refusal
before the portal answers it; "spoof-end" and "spoof-press ID" have that
client send the session's Closed and the shortcut's Activated, both to
everyone and to the last caller alone.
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
SESSION_INTERFACE = NODE.interfaces[1]
SHORTCUTS_INTERFACE = "org.freedesktop.portal.GlobalShortcuts"
mode = sys.argv[1]
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
# Another client on the same bus, for signals that claim to be the portal's.
spoofer = Gio.DBusConnection.new_for_address_sync(
    Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None),
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
session_path = None
shortcuts_session = None
shortcuts = []          # (id, properties) as bound
sessions = {}           # session object path -> registration id
malformed = {}          # "Interface.Method" -> ("results" | "shortcuts", shape)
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


def respond(sender, token, code, results, method=None, delay_ms=0):
    path = request_path(sender, token)
    answer = GLib.Variant("(ua{sv})", (code, results))
    shape = malformed.pop(method, None)
    if shape and shape[0] == "results":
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


def session_at(sender, token):
    path = f"/org/freedesktop/portal/desktop/session/{sender[1:].replace('.', '_')}/{token}"
    if path not in sessions:
        sessions[path] = bus.register_object(path, SESSION_INTERFACE, on_call, None, None)
    return path


def on_call(conn, sender, path, iface, method, params, invocation):
    global session_path, shortcuts_session, shortcuts, spoof_refusal, last_caller
    say(f"got {sender} {method}")
    last_caller = sender
    args = params.unpack()
    if iface == SHORTCUTS_INTERFACE and method == "CreateSession":
        options = args[0]
        shortcuts_session = session_at(sender, options["session_handle_token"])
        shortcuts = options.get("shortcuts", shortcuts)
        invocation.return_value(GLib.Variant("(o)", (respond(
            sender, options["handle_token"], 0, {"session_handle": GLib.Variant("s", shortcuts_session)},
            "GlobalShortcuts.CreateSession"),)))
    elif method == "BindShortcuts":
        shortcuts = args[1]
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[3]["handle_token"], 0, {},
                                                             "GlobalShortcuts.BindShortcuts"),)))
    elif method == "ListShortcuts":
        listed = GLib.Variant("a(sa{sv})", [(sid, {"trigger_description": GLib.Variant(
            "s", props.get("preferred_trigger", ""))}) for sid, props in shortcuts])
        shape = malformed.get("GlobalShortcuts.ListShortcuts")
        if shape and shape[0] == "shortcuts":
            malformed.pop("GlobalShortcuts.ListShortcuts")
            listed = GLib.Variant(shape[1], SAMPLES[shape[1]])
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[1]["handle_token"], 0,
                                                             {"shortcuts": listed},
                                                             "GlobalShortcuts.ListShortcuts"),)))
    elif method == "CreateSession":
        options = args[0]
        session_path = session_at(sender, options["session_handle_token"])
        invocation.return_value(GLib.Variant("(o)", (respond(sender, options["handle_token"], 0,
                                                             {"session_handle": GLib.Variant("s", session_path)},
                                                             "RemoteDesktop.CreateSession"),)))
    elif method == "SelectDevices":
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[1]["handle_token"], 0, {},
                                                             "RemoteDesktop.SelectDevices"),)))
    elif method == "Start":
        refused = mode == "refuse"
        results = {} if refused else {"devices": GLib.Variant("u", 2)}
        delay_ms = 0
        if spoof_refusal:
            # The false "no" comes first; the portal's own answer after it.
            spoof_refusal = False
            delay_ms = 300
            spoof(request_path(sender, args[2]["handle_token"]), "org.freedesktop.portal.Request", "Response",
                  GLib.Variant("(ua{sv})", (1, {})))
        invocation.return_value(GLib.Variant("(o)", (respond(sender, args[2]["handle_token"],
                                                             1 if refused else 0, results,
                                                             "RemoteDesktop.Start", delay_ms),)))
    elif method == "NotifyPointerButton":
        say(f"call NotifyPointerButton {args[2]} {args[3]}")
        if mode == "slow":
            GLib.timeout_add(100, lambda: invocation.return_value(None) and False)
        else:
            invocation.return_value(None)
    elif method == "Close":
        say("call Close")
        if path in sessions:
            bus.unregister_object(sessions.pop(path))
        invocation.return_value(None)
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def on_property(conn, sender, path, iface, name):
    say(f"got {sender} Get {name}")
    return GLib.Variant("u", 1)


bus.register_object("/org/freedesktop/portal/desktop", NODE.interfaces[0], on_call, on_property, None)
bus.register_object("/org/freedesktop/portal/desktop", NODE.interfaces[2], on_call, on_property, None)


def shortcut_signal(shortcut_id):
    return GLib.Variant("(osta{sv})", (shortcuts_session or "/", shortcut_id, 0, {}))


def on_name(*_):
    say("ready")


Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, on_name, None)


def on_stdin(channel, condition):
    global mode
    global spoof_refusal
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
