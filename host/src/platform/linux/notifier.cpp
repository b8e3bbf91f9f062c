/*
 * Sends desktop notifications over the session bus and reports clicks on them. Permission is read
 * from and written to a per-user file through `m_store`; `request_permission` shows the dialog at
 * most once per run and queues callers that arrive while it is open. The D-Bus connection and
 * signal subscription are made lazily by `connection()`. `notify` then sends asynchronously, and
 * `on_notified` records the id the server returned. `on_signal` uses those ids to tell this
 * program's clicks and closes from those of other programs.
 */
#include "notifier.hpp"

#include "notification_permission_dialog.hpp"

namespace telvy::platform::linux_backend {

namespace {

// The service's bus name, also used below as its interface name.
constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* path = "/org/freedesktop/Notifications";
// The action that notification servers invoke for a click on the notification itself.
constexpr const char* default_action = "default";

// For example `~/.config/<identifier>/notification-permission` when the user config directory is
// `~/.config`.
std::filesystem::path permission_file(const std::string& identifier)
{
    return std::filesystem::path(g_get_user_config_dir()) / identifier / "notification-permission";
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(std::string identifier)
    : m_identifier(std::move(identifier)), m_store(permission_file(m_identifier))
{
}

FreedesktopNotifier::~FreedesktopNotifier()
{
    if (m_connection) {
        if (m_subscription)
            g_dbus_connection_signal_unsubscribe(m_connection, m_subscription);
        g_object_unref(m_connection);
    }
}

// Connects on first use. When the bus is unreachable it leaves `m_connection` null, so a later
// call tries again.
GDBusConnection* FreedesktopNotifier::connection()
{
    if (!m_connection) {
        m_connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (m_connection)
            m_subscription = g_dbus_connection_signal_subscribe(m_connection, service, service, nullptr, path, nullptr,
                                                                G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
    }
    return m_connection;
}

NotificationPermission FreedesktopNotifier::permission() const
{
    return m_store.load();
}

void FreedesktopNotifier::request_permission(std::function<void(NotificationPermission)> done)
{
    auto decided = permission();
    // A stored decision, or a dialog already shown this run, is answered at once without asking.
    // After a dismissed dialog the answer is Default.
    if (decided != NotificationPermission::Default || m_asked)
        return done(decided);
    m_waiting.push_back(std::move(done));
    // Only the first queued caller opens the dialog. For example, two calls before the answer
    // leave two callbacks in `m_waiting`, one dialog, and both get the same decision.
    if (m_waiting.size() > 1)
        return;
    m_asked = true;
    ask_notification_permission([this](NotificationPermission decision) {
        // Default is not saved, so the question stays open for the next run.
        if (decision != NotificationPermission::Default)
            (void)m_store.save(decision);
        // The queue is taken out and emptied before any callback runs, so the callbacks see a
        // clean state.
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (auto& answer : waiting)
            answer(decision);
    });
}

// Success only means the call was sent; the server's reply is handled later in `on_notified`.
Status FreedesktopNotifier::notify(const Notification& notification)
{
    auto* bus = connection();
    if (!bus)
        return Error{"notify: no session bus"};
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // Actions are pairs of key and label; the key `default_action` makes a click on the body count
    // as this action.
    g_variant_builder_add(&actions, "s", default_action);
    g_variant_builder_add(&actions, "s", "열기");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(m_identifier.c_str()));
    g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string("im.received"));
    g_dbus_connection_call(bus, service, path, service, "Notify",
                           g_variant_new("(susssasa{sv}i)", "Telvy", 0u, m_identifier.c_str(),
                                         notification.title.c_str(), notification.body.c_str(), &actions, &hints, -1),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notified, this);
    return {};
}

void FreedesktopNotifier::on_click(std::function<void()> handler)
{
    m_on_click = std::move(handler);
    connection();
}

// A failed call gives a null reply and is ignored, so that notification is never tracked for
// clicks.
void FreedesktopNotifier::on_notified(GObject* bus, GAsyncResult* result, gpointer self)
{
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    if (!reply)
        return;
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    // Only ids recorded here are later treated as clicks on our own notifications.
    static_cast<FreedesktopNotifier*>(self)->m_shown.insert(id);
}

void FreedesktopNotifier::on_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                                    GVariant* parameters, gpointer self)
{
    auto* notifier = static_cast<FreedesktopNotifier*>(self);
    guint32 id = 0;
    // The type check guards the `g_variant_get` format below against malformed signals.
    if (g_str_equal(signal, "ActionInvoked") && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        const char* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        // Ids not in `m_shown` belong to other programs, or to notifications already closed, and
        // are ignored.
        if (notifier->m_shown.count(id) && g_str_equal(action, default_action) && notifier->m_on_click)
            notifier->m_on_click();
    } else if (g_str_equal(signal, "NotificationClosed") && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        g_variant_get(parameters, "(uu)", &id, nullptr);
        // The server sends NotificationClosed once the notification is gone, so its id can no
        // longer be clicked.
        notifier->m_shown.erase(id);
    }
}

} // namespace telvy::platform::linux_backend
