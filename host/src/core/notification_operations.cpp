/*
 * Registers the notification operations on the platform's notifier and routes notification clicks
 * to the main window. Two calls answer at once with the current permission, as a flag or as its
 * name. The permission request replies only when the decision arrives. notify checks its
 * arguments, then the permission, and then shows the notification.
 */
#include "args.hpp"
#include "host_operations.hpp"
#include "notification_permission.hpp"
#include "window_rules.hpp"

namespace telvy::core {

void register_notification_operations(OperationTable& table, const HostServices& services)
{
    // Every handler below holds this reference, so the platform's notifier must outlive the table.
    auto& notifier = services.platform.notifier();
    // A click on one of our notifications brings the window forward.
    notifier.on_click([window = services.window] { reveal_main_window(window("main")); });

    table.add_sync("notification:is_permission_granted", [&notifier](const CallContext&, const Json&) -> Result<Json> {
        return Json(notifier.permission() == NotificationPermission::Granted);
    });
    table.add_sync("notification:permission_state", [&notifier](const CallContext&, const Json&) -> Result<Json> {
        return Json(permission_name(notifier.permission()));
    });
    // The reply is sent later, when the notifier reports the decision, and carries the decision's
    // name.
    table.add("notification:request_permission", [&notifier](const CallContext&, const Json&, Reply reply) {
        notifier.request_permission(
            [reply](NotificationPermission decision) { reply(Json(permission_name(decision))); });
    });
    table.add_sync("notification:notify", [&notifier](const CallContext&, const Json& args) -> Result<Json> {
        // Arguments are checked before permission, so a malformed call reports its argument error
        // even when notifications are not permitted.
        auto title = args::text(args, "title", "notification:notify");
        if (!title)
            return title.error();
        auto body = args::optional_text(args, "body", "notification:notify");
        if (!body)
            return body.error();
        if (notifier.permission() != NotificationPermission::Granted)
            return Error{"notifications are not permitted"};
        // A missing body is sent as empty text.
        if (auto shown = notifier.notify({*title, body->value_or("")}); !shown)
            return shown.error();
        return Json(nullptr);
    });
}

} // namespace telvy::core
