#pragma once

#include "core/notification_permission.hpp"
#include "platform/platform.hpp"

#include <gio/gio.h>

#include <set>
#include <string>
#include <vector>

namespace telvy::platform::linux_backend {

// Desktop notifications through org.freedesktop.Notifications on the session
// bus, with the `desktop-entry` hint; the agent's permission decision is kept
// per user (see NotificationPermissionStore).
class FreedesktopNotifier final : public Notifier {
public:
    explicit FreedesktopNotifier(std::string identifier);
    ~FreedesktopNotifier() override;
    FreedesktopNotifier(const FreedesktopNotifier&) = delete;
    FreedesktopNotifier& operator=(const FreedesktopNotifier&) = delete;

    NotificationPermission permission() const override;
    // Asks the agent while the question is open, at most once per run.
    void request_permission(std::function<void(NotificationPermission)> done) override;
    Status notify(const Notification& notification) override;
    void on_click(std::function<void()> handler) override;

private:
    GDBusConnection* connection();
    static void on_notified(GObject* bus, GAsyncResult* result, gpointer self);
    static void on_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                          GVariant* parameters, gpointer self);

    std::string m_identifier;
    core::NotificationPermissionStore m_store;
    bool m_asked = false;
    std::vector<std::function<void(NotificationPermission)>> m_waiting;
    GDBusConnection* m_connection = nullptr;
    guint m_subscription = 0;
    // Ids of the notifications we showed that may still be clicked.
    std::set<guint32> m_shown;
    std::function<void()> m_on_click;
};

} // namespace telvy::platform::linux_backend
