#!/usr/bin/python3
"""Plays a dock that draws its own badges: listens for com.canonical.Unity.LauncherEntry updates.

Prints "ready", then "update <app uri> <count> <count-visible>" for every update signal.
"""
from gi.repository import Gio, GLib


def on_update(connection, sender, path, interface, signal, parameters):
    app_uri, properties = parameters.unpack()
    print("update", app_uri, properties.get("count"), str(properties.get("count-visible")).lower(), flush=True)


bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.signal_subscribe(None, "com.canonical.Unity.LauncherEntry", "Update", None, None, Gio.DBusSignalFlags.NONE,
                     on_update)
print("ready", flush=True)
GLib.MainLoop().run()
