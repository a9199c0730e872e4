"""The hot-key latency bench's reference on the portal path: the simplest
client of the two portals, answering each press of its own shortcut (F9)
with one left click through a RemoteDesktop session. Prints "ready" once both
sessions run."""
import sys

import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BUS = Gio.bus_get_sync(Gio.BusType.SESSION)
SERVICE, PATH = "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop"
counter = 0


def request(iface, method, signature, values, options):
    global counter
    counter += 1
    token = f"bare{counter}"
    sender = BUS.get_unique_name()[1:].replace(".", "_")
    loop, answer = GLib.MainLoop(), {}

    def on_response(*args):
        answer["code"], answer["results"] = args[5].unpack()
        loop.quit()

    sub = BUS.signal_subscribe(SERVICE, "org.freedesktop.portal.Request", "Response",
                               f"/org/freedesktop/portal/desktop/request/{sender}/{token}", None,
                               Gio.DBusSignalFlags.NO_MATCH_RULE, on_response)
    options = dict(options, handle_token=GLib.Variant("s", token))
    BUS.call_sync(SERVICE, PATH, iface, method, GLib.Variant(f"({signature}a{{sv}})", (*values, options)),
                  None, Gio.DBusCallFlags.NONE, 10000, None)
    GLib.timeout_add(20000, loop.quit)
    loop.run()
    BUS.signal_unsubscribe(sub)
    if answer.get("code") != 0:
        sys.exit(f"bare responder: {method} answered {answer}")
    return answer["results"]


RD, GS = "org.freedesktop.portal.RemoteDesktop", "org.freedesktop.portal.GlobalShortcuts"
pointer = request(RD, "CreateSession", "", (), {"session_handle_token": GLib.Variant("s", "bare_pointer")})
pointer = pointer["session_handle"]
request(RD, "SelectDevices", "o", (pointer,), {"types": GLib.Variant("u", 2)})
request(RD, "Start", "os", (pointer, ""), {})
shortcut_list = [("bare", {"description": GLib.Variant("s", "bare responder"),
                           "preferred_trigger": GLib.Variant("s", "F9")})]
shortcuts = GLib.Variant("a(sa{sv})", shortcut_list)
keys = request(GS, "CreateSession", "", (), {"session_handle_token": GLib.Variant("s", "bare_keys"),
                                             "shortcuts": shortcuts})["session_handle"]
request(GS, "BindShortcuts", "oa(sa{sv})s", (keys, shortcut_list, ""), {})


def on_activated(*args):
    session, shortcut_id = args[5].unpack()[:2]
    if session != keys or shortcut_id != "bare":
        return
    for state in (1, 0):
        BUS.call_sync(SERVICE, PATH, RD, "NotifyPointerButton",
                      GLib.Variant("(oa{sv}iu)", (pointer, {}, 272, state)), None, Gio.DBusCallFlags.NONE, 5000, None)


BUS.signal_subscribe(SERVICE, GS, "Activated", PATH, None, Gio.DBusSignalFlags.NONE, on_activated)
print("ready", flush=True)
GLib.MainLoop().run()
