#pragma once

#include "platform/platform.hpp"

#include <gio/gio.h>

#include <string>

namespace telvy::platform::linux_backend {

// Desktop notifications through org.freedesktop.Notifications on the session bus.
class FreedesktopNotifier final : public Notifier {
public:
    explicit FreedesktopNotifier(std::string identifier);
    ~FreedesktopNotifier() override;
    FreedesktopNotifier(const FreedesktopNotifier&) = delete;
    FreedesktopNotifier& operator=(const FreedesktopNotifier&) = delete;

    // Granted when a notification server runs on the session bus.
    NotificationPermission permission() const override;
    void request_permission(std::function<void(NotificationPermission)> done) override;
    Status notify(const Notification& notification) override;

private:
    GDBusConnection* connection() const;

    std::string m_identifier;
    mutable GDBusConnection* m_connection = nullptr;
};

} // namespace telvy::platform::linux_backend
