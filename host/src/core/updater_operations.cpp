/*
 * Creates one Updater and exposes it as the operations "updater:check" and
 * "updater:download_and_install". Its fetch, installer start and exit are backed by the platform's
 * https fetch, spawn and quit. Only the first configured endpoint is used. With none, the endpoint
 * is empty, and check rejects it.
 */
#include "args.hpp"
#include "host_operations.hpp"
#include "updater.hpp"

#include <memory>

namespace telvy::core {

void register_updater_operations(OperationTable& table, const HostServices& services)
{
    const auto& settings = services.config.updater;
    auto& platform = services.platform;
    // Both operation lambdas hold the shared_ptr, so the updater and its pending update live as
    // long as the table keeps them, across the fetch callbacks.
    auto updater = std::make_shared<Updater>(
        UpdaterSettings{
            .endpoint = settings.endpoints.empty() ? std::string() : settings.endpoints.front(),
            .pubkey = settings.pubkey,
            .current_version = services.config.version,
            .platform_key = std::string(update_platform_key()),
        },
        UpdaterServices{
            .fetch = [&platform](const std::string& url,
                                 std::function<void(Result<UpdaterServices::Bytes>)> done) {
                platform.fetch_https(url, std::move(done));
            },
            .start_installer = [&platform](const std::filesystem::path& installer) {
                // The installer is spawned with no arguments.
                return platform.spawn({installer.string()});
            },
            .exit = [&platform] { platform.quit(0); },
        });

    table.add("updater:check", [updater](const CallContext&, const Json&, Reply reply) {
        updater->check(std::move(reply));
    });
    table.add("updater:download_and_install", [updater](const CallContext&, const Json& args, Reply reply) {
        // A missing or non-text version ends the call with that error before the updater is
        // reached.
        auto version = args::text(args, "version", "updater:download_and_install");
        if (!version)
            return reply(version.error());
        updater->download_and_install(*version, std::move(reply));
    });
}

} // namespace telvy::core
