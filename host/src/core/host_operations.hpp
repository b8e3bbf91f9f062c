#pragma once

#include "app_config.hpp"
#include "bridge.hpp"
#include "platform/platform.hpp"

#include <functional>
#include <string_view>

// The operations the host offers to pages, registered by name into the bridge's table.
// Each group lives in its own file; register_host_operations adds them all.
namespace telvy::core {

struct HostServices {
    const AppConfig& config;
    platform::Platform& platform;
    // The window with the given label, or nullptr when there is none (yet).
    std::function<platform::Window*(std::string_view label)> window;
};

void register_app_operations(OperationTable& table, const HostServices& services);
void register_window_operations(OperationTable& table, const HostServices& services);
void register_shell_operations(OperationTable& table, const HostServices& services);
void register_autostart_operations(OperationTable& table, const HostServices& services);
void register_badge_operations(OperationTable& table, const HostServices& services);
void register_notification_operations(OperationTable& table, const HostServices& services);
void register_updater_operations(OperationTable& table, const HostServices& services);

void register_host_operations(OperationTable& table, const HostServices& services);

} // namespace telvy::core
