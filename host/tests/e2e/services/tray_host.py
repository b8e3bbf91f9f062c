#!/usr/bin/python3
"""Does what a panel does with a tray item, for the desktop tests.

  tray_host.py properties SERVICE      prints the item's properties and its menu as JSON
  tray_host.py activate SERVICE        a left click on the icon
  tray_host.py menu SERVICE LABEL      chooses the menu item with that label
"""
import json
import sys

from gi.repository import Gio, GLib

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(service, path, interface, method, args, reply_type=None):
    return bus.call_sync(service, path, interface, method, args,
                         GLib.VariantType(reply_type) if reply_type else None, Gio.DBusCallFlags.NONE, 5000, None)


def prop(service, name):
    return call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", (ITEM, name)), "(v)").unpack()[0]


def menu_items(service):
    menu_path = prop(service, "Menu")
    _, (_, _, children) = call(service, menu_path, MENU, "GetLayout",
                               GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))").unpack()
    return menu_path, [(child[0], child[1]) for child in children]


command, service = sys.argv[1], sys.argv[2]
if command == "properties":
    _, tooltip_pixmaps, tooltip_title, _ = prop(service, "ToolTip")
    pixmaps = prop(service, "IconPixmap")
    _, items = menu_items(service)
    print(json.dumps({
        "id": prop(service, "Id"),
        "status": prop(service, "Status"),
        "tooltip": tooltip_title,
        "iconSizes": [[width, height] for width, height, _ in pixmaps],
        "iconBytes": [len(data) for _, _, data in pixmaps],
        "menu": [{"label": props.get("label"), "enabled": props.get("enabled", True)} for _, props in items],
    }, ensure_ascii=False))
elif command == "activate":
    call(service, "/StatusNotifierItem", ITEM, "Activate", GLib.Variant("(ii)", (0, 0)))
elif command == "menu":
    menu_path, items = menu_items(service)
    ids = [item_id for item_id, props in items if props.get("label") == sys.argv[3]]
    if not ids:
        sys.exit(f"no menu item labelled {sys.argv[3]}")
    call(service, menu_path, MENU, "Event", GLib.Variant("(isvu)", (ids[0], "clicked", GLib.Variant("i", 0), 0)))
else:
    sys.exit(f"unknown command {command}")
