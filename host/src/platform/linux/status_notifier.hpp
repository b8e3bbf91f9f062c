#pragma once

#include "platform/platform.hpp"

#include <gio/gio.h>
#include <libdbusmenu-glib/server.h>

#include <memory>

namespace telvy::platform::linux_backend {

// The tray item: a StatusNotifierItem on the session bus with its menu exported as
// com.canonical.dbusmenu. It registers with the tray watcher whenever one appears, so it comes back
// when the watcher restarts.
class StatusNotifierItem final : public Tray {
public:
    static Result<std::unique_ptr<StatusNotifierItem>> create(TraySpec spec);
    ~StatusNotifierItem() override;
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

private:
    explicit StatusNotifierItem(TraySpec spec);
    Status start();
    void register_with_watcher();
    GVariant* property(const char* name) const;

    static void on_method_call(GDBusConnection*, const char* sender, const char* path, const char* interface,
                               const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                               gpointer self);
    static GVariant* on_get_property(GDBusConnection*, const char* sender, const char* path, const char* interface,
                                     const char* name, GError** error, gpointer self);
    static void on_watcher_appeared(GDBusConnection*, const char* name, const char* owner, gpointer self);
    static void on_menu_item_activated(DbusmenuMenuitem* item, guint timestamp, gpointer self);

    TraySpec m_spec;
    std::string m_bus_name;
    GDBusConnection* m_connection = nullptr;
    guint m_object_id = 0;
    guint m_name_id = 0;
    guint m_watch_id = 0;
    DbusmenuServer* m_menu_server = nullptr;
    DbusmenuMenuitem* m_menu_root = nullptr;
};

} // namespace telvy::platform::linux_backend
