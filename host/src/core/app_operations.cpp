#include "forwarding.hpp"
#include "host_operations.hpp"

namespace telvy::core {

void register_app_operations(OperationTable& table, const HostServices& services)
{
    auto& config = services.config;
    table.add_sync("app:identifier", [&config](const CallContext&, const Json&) -> Result<Json> {
        return Json(config.identifier);
    });
    table.add_sync("app:version", [&config](const CallContext&, const Json&) -> Result<Json> {
        return Json(config.version);
    });
    // The page sees only telvy://app; this is the address visitors' sites must name.
    table.add_sync("app:server_origin", [&config](const CallContext&, const Json&) -> Result<Json> {
        auto origin = origin_of(config.server_url);
        if (!origin)
            return origin.error();
        return Json(*origin);
    });
}

} // namespace telvy::core
