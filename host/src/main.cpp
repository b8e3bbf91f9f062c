// The desktop host: start as a single instance, register the facilities and operations, open the
// window `main` with the console, set up identity, tray and close-to-tray, run the event loop.

#include "core/app_config.hpp"
#include "core/assets.hpp"
#include "core/bridge.hpp"
#include "core/capability.hpp"
#include "core/embedded.hpp"
#include "core/host_operations.hpp"
#include "core/image.hpp"
#include "core/start_menu_shortcut.hpp"
#include "core/window_rules.hpp"
#include "platform/platform.hpp"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>

using namespace telvy;

namespace {

int fail(std::string_view what, const Error& error)
{
    std::cerr << "telvy: " << what << ": " << error.message << "\n";
    return 1;
}

platform::Launch this_launch(int argc, char** argv)
{
    std::error_code ignored;
    platform::Launch launch{std::filesystem::current_path(ignored).string(), {}};
    for (int i = 1; i < argc; ++i)
        launch.arguments.emplace_back(argv[i]);
    return launch;
}

// Test builds only: WebDriver starts the program with --automation to drive its web view.
bool automation_requested(int argc, char** argv)
{
#ifdef TELVY_TEST_BUILD
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--automation")
            return true;
#else
    (void)argc;
    (void)argv;
#endif
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    auto config = core::AppConfig::load();
    if (!config)
        return fail("configuration", config.error());
#ifdef TELVY_TEST_BUILD
    // Test builds only: the end-to-end tests serve their own updates, signed with their own key.
    if (const char* endpoint = std::getenv("TELVY_TEST_UPDATER_ENDPOINT"))
        config->updater.endpoints = {endpoint};
    if (const char* pubkey = std::getenv("TELVY_TEST_UPDATER_PUBKEY"))
        config->updater.pubkey = pubkey;
#endif
    auto capability = core::Capability::load();
    if (!capability)
        return fail("capability", capability.error());
    auto* main_config = config->window("main");
    if (!main_config)
        return fail("configuration", Error{"no window `main`"});

    auto created = platform::create_platform({
        .identifier = config->identifier,
        .product_name = config->product_name,
        .version = config->version,
        .description = config->description,
        .icon_png = embedded::app_icon_png,
        .automation = automation_requested(argc, argv),
    });
    if (!created)
        return fail("platform", created.error());
    auto& host = **created;

    // Single instance first: a second launch hands over and ends before any window or tray exists.
    platform::Window* main_window = nullptr;
    auto handed_over = host.hand_over_to_running_instance(
        this_launch(argc, argv), [&main_window](const platform::Launch&) { core::reveal_main_window(main_window); });
    if (!handed_over)
        return fail("single instance", handed_over.error());
    if (*handed_over)
        return 0;

    // The facilities and host commands, as the bridge's operation table.
    core::OperationTable operations;
    core::HostServices services{*config, host, [&main_window](std::string_view label) {
                                    return label == "main" ? main_window : nullptr;
                                }};
    core::register_host_operations(operations, services);
    core::Bridge bridge(std::move(*capability), std::move(operations));

    auto icon = core::decode_png(embedded::app_icon_png);
    auto window = host.create_window({
        .config = *main_config,
        .icon = icon ? *icon : platform::Image{},
        .assets = &core::AssetIndex::embedded(),
        .server_url = config->server_url,
        .bridge = &bridge,
    });
    if (!window)
        return fail("window main", window.error());
    main_window = window->get();

    // The setup step.
    (void)host.set_app_identity(config->identifier);
    core::ensure_start_menu_shortcut(host);
    if (!icon)
        return fail("application icon", icon.error());
    auto tray = host.create_tray({
        .id = config->identifier,
        .icon = *icon,
        .tooltip = std::string(core::tray_tooltip),
        .menu = core::tray_menu_items(),
        .on_menu =
            [&](std::string_view item_id) {
                auto outcome = core::menu_outcome(item_id);
                core::run_steps(main_window, outcome.steps);
                if (outcome.quit)
                    host.quit(0);
            },
        .on_event = [&](const platform::TrayEvent& event) { core::run_steps(main_window, core::tray_event_steps(event)); },
    });
    if (!tray)
        return fail("tray", tray.error());
    main_window->on_close_requested([&main_window] {
        core::run_steps(main_window, core::close_steps());
        return core::close_decision;
    });

    return host.run();
}
