#!/usr/bin/python3
"""A stand-in for the desktop's notification service
(org.freedesktop.Notifications) on the session bus: prints "ready", then a
line "notify APP_NAME|SUMMARY|BODY" (line ends in the body as spaces) for
each notification it takes. A desktop's own service would show it without
taking the focus.

    notification_server.py
"""
import sys

import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  </interface>
</node>
"""
NODE = Gio.DBusNodeInfo.new_for_xml(XML)
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
count = 0


def on_call(conn, sender, path, iface, method, params, invocation):
    global count
    if method == "Notify":
        app, _, _, summary, body, _, _, _ = params.unpack()
        count += 1
        print(f"notify {app}|{summary}|{body.replace(chr(10), ' ')}", flush=True)
        invocation.return_value(GLib.Variant("(u)", (count,)))
    else:
        invocation.return_value(GLib.Variant("(as)", (["body"],)))


bus.register_object("/org/freedesktop/Notifications", NODE.interfaces[0], on_call, None, None)


def on_name(*_):
    print("ready", flush=True)


def on_lost(*_):
    print("the name org.freedesktop.Notifications is taken", flush=True)
    sys.exit(1)


Gio.bus_own_name_on_connection(bus, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE, on_name, on_lost)
GLib.MainLoop().run()
