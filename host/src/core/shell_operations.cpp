/*
 * Registers "shell:open". It passes an address from the "path" argument to the platform's default
 * handler, but only for web, mail and telephone addresses. Platform errors are returned unchanged.
 */
#include "args.hpp"
#include "host_operations.hpp"

#include <array>

namespace telvy::core {

namespace {

// Only web, mail and telephone addresses leave the app for the system's default handler.
bool is_openable(std::string_view address)
{
    static constexpr std::array<std::string_view, 4> prefixes{"http://", "https://", "mailto:", "tel:"};
    for (auto prefix : prefixes)
        if (address.size() > prefix.size() && address.starts_with(prefix))
            return true;
    return false;
}

} // namespace

void register_shell_operations(OperationTable& table, const HostServices& services)
{
    auto& platform = services.platform;
    table.add_sync("shell:open", [&platform](const CallContext&, const Json& args) -> Result<Json> {
        auto address = args::text(args, "path", "shell:open");
        if (!address)
            return address.error();
        if (!is_openable(*address))
            return Error{"shell:open: not a web, mail or telephone address: " + *address};
        if (auto opened = platform.open_uri(*address); !opened)
            return opened.error();
        return Json(nullptr);
    });
}

} // namespace telvy::core
