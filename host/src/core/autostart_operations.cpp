#include "host_operations.hpp"

namespace telvy::core {

// Start at login is offered but the console capability never grants it, so these run only if a
// build grants them on purpose.
void register_autostart_operations(OperationTable& table, const HostServices& services)
{
    auto& autostart = services.platform.autostart();
    table.add_sync("autostart:enable", [&autostart](const CallContext&, const Json&) -> Result<Json> {
        if (auto status = autostart.enable(); !status)
            return status.error();
        return Json(nullptr);
    });
    table.add_sync("autostart:disable", [&autostart](const CallContext&, const Json&) -> Result<Json> {
        if (auto status = autostart.disable(); !status)
            return status.error();
        return Json(nullptr);
    });
    table.add_sync("autostart:is_enabled", [&autostart](const CallContext&, const Json&) -> Result<Json> {
        auto enabled = autostart.is_enabled();
        if (!enabled)
            return enabled.error();
        return Json(*enabled);
    });
}

} // namespace telvy::core
