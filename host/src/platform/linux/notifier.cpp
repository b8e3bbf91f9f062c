#include "notifier.hpp"

#include "gobject_ptr.hpp"

namespace telvy::platform::linux_backend {

namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* path = "/org/freedesktop/Notifications";

} // namespace

FreedesktopNotifier::FreedesktopNotifier(std::string identifier) : m_identifier(std::move(identifier)) {}

FreedesktopNotifier::~FreedesktopNotifier()
{
    if (m_connection)
        g_object_unref(m_connection);
}

GDBusConnection* FreedesktopNotifier::connection() const
{
    if (!m_connection)
        m_connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    return m_connection;
}

NotificationPermission FreedesktopNotifier::permission() const
{
    auto* bus = connection();
    if (!bus)
        return NotificationPermission::Denied;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", service),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (!reply)
        return NotificationPermission::Denied;
    gboolean has_owner = FALSE;
    g_variant_get(reply, "(b)", &has_owner);
    g_variant_unref(reply);
    // A server that is not running may still be started by the bus on the first call.
    return has_owner ? NotificationPermission::Granted : NotificationPermission::Default;
}

void FreedesktopNotifier::request_permission(std::function<void(NotificationPermission)> done)
{
    done(permission() == NotificationPermission::Denied ? NotificationPermission::Denied
                                                        : NotificationPermission::Granted);
}

Status FreedesktopNotifier::notify(const Notification& notification)
{
    auto* bus = connection();
    if (!bus)
        return Error{"notify: no session bus"};
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(m_identifier.c_str()));
    g_dbus_connection_call(bus, service, path, service, "Notify",
                           g_variant_new("(susssasa{sv}i)", "Telvy", 0u, m_identifier.c_str(),
                                         notification.title.c_str(), notification.body.c_str(), nullptr, &hints, -1),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    return {};
}

} // namespace telvy::platform::linux_backend
