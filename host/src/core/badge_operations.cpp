#include "badge.hpp"
#include "host_operations.hpp"

namespace telvy::core {

void register_badge_operations(OperationTable& table, const HostServices& services)
{
    table.add_sync(
        "update_unread_badge",
        [services](const CallContext& context, const Json& args) -> Result<Json> {
            auto* window = services.window(context.window_label);
            if (!window)
                return Error{"current webview is not a WebviewWindow"};
            auto set_overlay = [window](const std::optional<Image>& badge) { return window->set_overlay_icon(badge); };
            auto count = update_unread_badge(args, set_overlay);
            if (!count)
                return count.error();
            // Docks that draw their own badges get the count too; the overlay above is what the
            // command promises, so this one is best effort.
            services.platform.set_dock_badge(*count);
            return Json(nullptr);
        },
        Grant::NotRequired);
}

} // namespace telvy::core
