#!/usr/bin/python3
"""Plays the desktop's notification server (org.freedesktop.Notifications) for the desktop tests.

Prints "ready" once it owns its name, then one JSON line per notification it is asked to show.
A line "click <id>" on standard input clicks that notification (ActionInvoked with "default").
"""
import json
import sys

from gi.repository import Gio, GLib

XML = """<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
</interface></node>"""
PATH = "/org/freedesktop/Notifications"
INTERFACE = "org.freedesktop.Notifications"
last_id = 0


def on_call(connection, sender, path, interface, method, parameters, invocation):
    global last_id
    if method == "Notify":
        app_name, _, icon, summary, body, actions, hints, _ = parameters.unpack()
        last_id += 1
        print(json.dumps({"id": last_id, "app_name": app_name, "app_icon": icon, "summary": summary, "body": body,
                          "actions": actions, "desktop_entry": hints.get("desktop-entry")}, ensure_ascii=False),
              flush=True)
        invocation.return_value(GLib.Variant("(u)", (last_id,)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body", "actions"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("test", "telvy", "1", "1.2")))
    else:
        invocation.return_value(None)


def on_stdin(source, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    words = line.split()
    if len(words) == 2 and words[0] == "click":
        bus.emit_signal(None, PATH, INTERFACE, "ActionInvoked", GLib.Variant("(us)", (int(words[1]), "default")))
    return True


bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object(PATH, Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], on_call, None, None)
Gio.bus_own_name_on_connection(bus, INTERFACE, Gio.BusNameOwnerFlags.NONE, lambda *_: print("ready", flush=True), None)
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_stdin)
loop = GLib.MainLoop()
loop.run()
