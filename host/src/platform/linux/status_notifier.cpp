/*
 * Publishes a tray icon on the session bus using the StatusNotifierItem protocol, with a context
 * menu served through libdbusmenu. `create` checks the spec and calls `start`, which connects to
 * the bus, builds the menu, registers the item object, takes a per-process bus name and watches
 * for the watcher. Hosts read the item's state through `property` and report clicks through
 * `on_method_call`. Both go to the callbacks in `m_spec`. The destructor undoes each step that got
 * as far as setting its member.
 */
#include "status_notifier.hpp"

#include "gobject_ptr.hpp"

#include <libdbusmenu-glib/menuitem.h>

#include <unistd.h>

namespace telvy::platform::linux_backend {

namespace {

constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* menu_path = "/MenuBar";
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";
// Key under which each menu item keeps a copy of its spec entry's id.
constexpr const char* menu_item_id_key = "telvy-item-id";

// Introspection data for the one interface registered at `item_path`; every property is read-only.
constexpr const char* item_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The pixmap form of the protocol: ARGB32 in network byte order.
GVariant* pixmaps(const Image& image)
{
    // Rebuilds each pixel from R,G,B,A to A,R,G,B. For example, bytes 10,20,30,255 become
    // 255,10,20,30.
    std::vector<std::uint8_t> argb(image.rgba.size());
    // `i + 3 < size` skips any trailing partial pixel, whose bytes stay zero.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        argb[i] = image.rgba[i + 3];
        argb[i + 1] = image.rgba[i];
        argb[i + 2] = image.rgba[i + 1];
        argb[i + 3] = image.rgba[i + 2];
    }
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    auto* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    // The array holds a single pixmap at the image's own size.
    g_variant_builder_add(&builder, "(ii@ay)", image.width, image.height, bytes);
    return g_variant_builder_end(&builder);
}


} // namespace

Result<std::unique_ptr<StatusNotifierItem>> StatusNotifierItem::create(TraySpec spec)
{
    // The icon is checked because `property` reports empty icon names, which leaves the pixmap as
    // the only icon.
    if (spec.icon.width <= 0 || spec.icon.height <= 0)
        return Error{"tray: the application icon is missing"};
    std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem(std::move(spec)));
    // On failure `item` is destroyed, and the destructor frees whatever `start` had already set
    // up.
    if (auto started = item->start(); !started)
        return started.error();
    return item;
}

StatusNotifierItem::StatusNotifierItem(TraySpec spec) : m_spec(std::move(spec)) {}

Status StatusNotifierItem::start()
{
    GError* raw_error = nullptr;
    m_connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error);
    if (!m_connection) {
        GErrorPtr error(raw_error);
        return Error{std::string("tray: no session bus: ") + error->message};
    }

    m_menu_root = dbusmenu_menuitem_new();
    // Each spec entry becomes one flat child of the root, labelled with its text.
    for (auto& entry : m_spec.menu) {
        auto* item = dbusmenu_menuitem_new();
        dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, entry.label.c_str());
        // The item owns its copy of the id; it is freed with `g_free` together with the item.
        g_object_set_data_full(G_OBJECT(item), menu_item_id_key, g_strdup(entry.id.c_str()), g_free);
        g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_menu_item_activated), this);
        dbusmenu_menuitem_child_append(m_menu_root, item);
        // Drops the creation reference once the root holds the child.
        g_object_unref(item);
    }
    m_menu_server = dbusmenu_server_new(menu_path);
    dbusmenu_server_set_root(m_menu_server, m_menu_root);

    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(item_xml, &raw_error);
    if (!node) {
        GErrorPtr error(raw_error);
        return Error{std::string("tray: ") + error->message};
    }
    // Static because GDBus keeps the vtable pointer while the object stays registered.
    // Set-property is null since nothing is writable.
    static const GDBusInterfaceVTable vtable{on_method_call, on_get_property, nullptr, {}};
    // interfaces[0] is the single interface in `item_xml`.
    m_object_id = g_dbus_connection_register_object(m_connection, item_path, node->interfaces[0], &vtable, this,
                                                    nullptr, &raw_error);
    g_dbus_node_info_unref(node);
    if (!m_object_id) {
        GErrorPtr error(raw_error);
        return Error{std::string("tray: ") + error->message};
    }

    // The pid keeps the name unique per process; the fixed `-1` allows one item per process.
    m_bus_name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    m_name_id = g_bus_own_name_on_connection(m_connection, m_bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                             nullptr, nullptr, nullptr, nullptr);
    // `on_watcher_appeared` runs whenever the watcher shows up: at start if it already exists, and
    // again after it restarts. Each time, the item registers again.
    m_watch_id = g_bus_watch_name_on_connection(m_connection, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                on_watcher_appeared, nullptr, this, nullptr);
    return {};
}

// Tears down in the reverse order of `start`.
StatusNotifierItem::~StatusNotifierItem()
{
    if (m_watch_id)
        g_bus_unwatch_name(m_watch_id);
    if (m_name_id)
        g_bus_unown_name(m_name_id);
    if (m_object_id)
        g_dbus_connection_unregister_object(m_connection, m_object_id);
    if (m_menu_server)
        g_object_unref(m_menu_server);
    if (m_menu_root)
        g_object_unref(m_menu_root);
    if (m_connection) {
        // Flushes so the unregistration messages are sent before the connection is released.
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
        g_object_unref(m_connection);
    }
}

void StatusNotifierItem::register_with_watcher()
{
    // No reply callback, so a rejected registration goes unnoticed.
    g_dbus_connection_call(m_connection, watcher_name, watcher_path, watcher_name, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", m_bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           nullptr, nullptr);
}

void StatusNotifierItem::on_watcher_appeared(GDBusConnection*, const char*, const char*, gpointer self)
{
    static_cast<StatusNotifierItem*>(self)->register_with_watcher();
}

void StatusNotifierItem::on_menu_item_activated(DbusmenuMenuitem* item, guint, gpointer self)
{
    auto* tray = static_cast<StatusNotifierItem*>(self);
    // The id was attached in `start`; a null id or missing `on_menu` callback does nothing.
    auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), menu_item_id_key));
    if (id && tray->m_spec.on_menu)
        tray->m_spec.on_menu(id);
}

void StatusNotifierItem::on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                        GVariant*, GDBusMethodInvocation* invocation, gpointer self)
{
    auto* tray = static_cast<StatusNotifierItem*>(self);
    // Activate is the primary (left) click, SecondaryActivate the middle one, ContextMenu the right one:
    // each arrives as the release of that button over the icon.
    std::optional<MouseButton> button;
    // Scroll and any other method map to no button and only get the empty reply.
    if (g_str_equal(method, "Activate"))
        button = MouseButton::Left;
    else if (g_str_equal(method, "SecondaryActivate"))
        button = MouseButton::Middle;
    else if (g_str_equal(method, "ContextMenu"))
        button = MouseButton::Right;
    // Replies before running the callback, so the caller is not kept waiting on the handler.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (button && tray->m_spec.on_event)
        tray->m_spec.on_event(TrayEvent{TrayEvent::Kind::Click, *button, ButtonState::Up});
}

GVariant* StatusNotifierItem::on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                              const char* name, GError**, gpointer self)
{
    return static_cast<StatusNotifierItem*>(self)->property(name);
}

// Returns a new value for each known property, or nullptr for an unknown name.
GVariant* StatusNotifierItem::property(const char* name) const
{
    std::string_view key = name;
    if (key == "Category")
        return g_variant_new_string("ApplicationStatus");
    if (key == "Id")
        return g_variant_new_string(m_spec.id.c_str());
    if (key == "Title")
        return g_variant_new_string(m_spec.tooltip.c_str());
    if (key == "Status")
        return g_variant_new_string("Active");
    if (key == "WindowId")
        return g_variant_new_int32(0);
    // Empty names make hosts fall back to IconPixmap.
    if (key == "IconName" || key == "OverlayIconName" || key == "AttentionIconName")
        return g_variant_new_string("");
    if (key == "IconPixmap")
        return pixmaps(m_spec.icon);
    // Tooltip is (icon name, icon pixmaps, title, text): no icon, the spec's tooltip as title, and
    // empty text.
    if (key == "ToolTip") {
        GVariantBuilder empty;
        g_variant_builder_init(&empty, G_VARIANT_TYPE("a(iiay)"));
        return g_variant_new("(sa(iiay)ss)", "", &empty, m_spec.tooltip.c_str(), "");
    }
    // FALSE tells hosts to send Activate on a left click rather than open the menu.
    if (key == "ItemIsMenu")
        return g_variant_new_boolean(FALSE);
    if (key == "Menu")
        return g_variant_new_object_path(menu_path);
    return nullptr;
}

} // namespace telvy::platform::linux_backend
