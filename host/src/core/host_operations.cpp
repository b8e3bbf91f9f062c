/*
 * Registers each operation group into one table in a fixed order. Every group is handed the same
 * services.
 */
#include "host_operations.hpp"

namespace telvy::core {

void register_host_operations(OperationTable& table, const HostServices& services)
{
    register_app_operations(table, services);
    register_window_operations(table, services);
    register_shell_operations(table, services);
    register_autostart_operations(table, services);
    register_badge_operations(table, services);
    register_notification_operations(table, services);
    register_updater_operations(table, services);
}

} // namespace telvy::core
