#pragma once

#include "result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace telvy::core {

struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool visible = true;
};

struct UpdaterConfig {
    std::vector<std::string> endpoints;
    std::string pubkey;
};

// The build-time configuration: identity, windows, updater settings, the chat server's address.
struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string description;
    std::string server_url;
    std::vector<WindowConfig> windows;
    UpdaterConfig updater;

    static Result<AppConfig> parse(std::string_view json_text);
    // The configuration compiled into the program, with the chat server's address taken from
    // TELVY_SERVER_URL when that is set.
    static Result<AppConfig> load();

    const WindowConfig* window(std::string_view label) const;
};

} // namespace telvy::core
