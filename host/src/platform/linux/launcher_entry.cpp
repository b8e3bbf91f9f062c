/*
 * Emits Unity LauncherEntry Update signals on the session bus to set or hide a dock badge for the
 * desktop entry named by the identifier.
 */
#include "launcher_entry.hpp"

#include <algorithm>

namespace telvy::platform::linux_backend {

LauncherEntry::LauncherEntry(const std::string& identifier)
    : m_app_uri("application://" + identifier + ".desktop"), m_object_path("/" + identifier)
{
    // D-Bus object paths allow only letters, digits and underscores between slashes, so an
    // identifier a.b-c becomes /a.b-c, then /a/b-c, then /a/b_c.
    std::replace(m_object_path.begin(), m_object_path.end(), '.', '/');
    std::replace(m_object_path.begin(), m_object_path.end(), '-', '_');
}

void LauncherEntry::set_count(std::uint32_t count)
{
    // A session-bus handle is fetched on each call; without a bus there is no badge and no error.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return;
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count));
    g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count > 0));
    // The null destination broadcasts the signal to every listener on the bus.
    g_dbus_connection_emit_signal(bus, nullptr, m_object_path.c_str(), "com.canonical.Unity.LauncherEntry", "Update",
                                  g_variant_new("(sa{sv})", m_app_uri.c_str(), &properties), nullptr);
    g_object_unref(bus);
}

} // namespace telvy::platform::linux_backend
