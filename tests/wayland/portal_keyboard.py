"""A keyboard for the tests, through a RemoteDesktop portal session of its own:
reads "tap CODE...", "press CODE" or "release CODE" (evdev key codes) and
answers "done <ns>" once the portal took the events, with the CLOCK_MONOTONIC
time just before the first was sent; "ready" once the session runs.
"""
import sys
import time

import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BUS = Gio.bus_get_sync(Gio.BusType.SESSION)
SERVICE = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
IFACE = "org.freedesktop.portal.RemoteDesktop"
KEYBOARD = 1
counter = 0


def request(method, args_before, options):
    """Calls a portal method and waits for its Response."""
    global counter
    counter += 1
    token = f"keyboard{counter}"
    sender = BUS.get_unique_name()[1:].replace(".", "_")
    path = f"/org/freedesktop/portal/desktop/request/{sender}/{token}"
    loop = GLib.MainLoop()
    answer = {}

    def on_response(_conn, _sender, _path, _iface, _signal, params):
        answer["code"], answer["results"] = params.unpack()
        loop.quit()

    sub = BUS.signal_subscribe(SERVICE, "org.freedesktop.portal.Request", "Response", path, None,
                               Gio.DBusSignalFlags.NO_MATCH_RULE, on_response)
    options = dict(options, handle_token=GLib.Variant("s", token))
    signature, values = args_before
    BUS.call_sync(SERVICE, PATH, IFACE, method, GLib.Variant(f"({signature}a{{sv}})", (*values, options)),
                  None, Gio.DBusCallFlags.NONE, 10000, None)
    GLib.timeout_add(20000, loop.quit)
    loop.run()
    BUS.signal_unsubscribe(sub)
    if answer.get("code") != 0:
        sys.exit(f"keyboard: {method} answered {answer}")
    return answer["results"]


session = request("CreateSession", ("", ()), {"session_handle_token": GLib.Variant("s", "keyboard")})["session_handle"]
request("SelectDevices", ("o", (session,)), {"types": GLib.Variant("u", KEYBOARD)})
request("Start", ("os", (session, "")), {})


def key(code, state):
    BUS.call_sync(SERVICE, PATH, IFACE, "NotifyKeyboardKeycode",
                  GLib.Variant("(oa{sv}iu)", (session, {}, code, state)), None, Gio.DBusCallFlags.NONE, 10000, None)


print("ready", flush=True)
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    codes = [int(w) for w in words[1:]]
    sent = time.monotonic_ns()
    if words[0] == "tap":
        for c in codes:
            key(c, 1)
        for c in reversed(codes):
            key(c, 0)
    elif words[0] == "press":
        key(codes[0], 1)
    elif words[0] == "release":
        key(codes[0], 0)
    print(f"done {sent}", flush=True)
