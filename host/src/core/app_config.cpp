#include "app_config.hpp"

#include "embedded.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace telvy::core {

namespace {

WindowConfig parse_window(const nlohmann::json& json)
{
    return {
        .label = json.at("label"),
        .url = json.at("url"),
        .title = json.at("title"),
        .width = json.at("width"),
        .height = json.at("height"),
        .min_width = json.at("minWidth"),
        .min_height = json.at("minHeight"),
        .visible = json.value("visible", true),
    };
}

} // namespace

Result<AppConfig> AppConfig::parse(std::string_view json_text)
{
    try {
        auto json = nlohmann::json::parse(json_text);
        AppConfig config{
            .product_name = json.at("productName"),
            .version = json.at("version"),
            .identifier = json.at("identifier"),
            .description = json.at("description"),
            .server_url = json.at("serverUrl"),
            .windows = {},
            .updater = {},
        };
        for (auto& window : json.at("windows"))
            config.windows.push_back(parse_window(window));
        auto& updater = json.at("updater");
        config.updater.endpoints = updater.at("endpoints").get<std::vector<std::string>>();
        config.updater.pubkey = updater.at("pubkey");
        return config;
    } catch (const nlohmann::json::exception& e) {
        return Error{std::string("configuration: ") + e.what()};
    }
}

Result<AppConfig> AppConfig::load()
{
    auto config = parse(embedded::app_config_json);
    if (!config)
        return config;
    if (const char* server_url = std::getenv("TELVY_SERVER_URL"); server_url && *server_url)
        config->server_url = server_url;
    return config;
}

const WindowConfig* AppConfig::window(std::string_view label) const
{
    for (auto& window : windows)
        if (window.label == label)
            return &window;
    return nullptr;
}

} // namespace telvy::core
