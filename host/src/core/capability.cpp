#include "capability.hpp"

#include "embedded.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace telvy::core {

Result<Capability> Capability::parse(std::string_view json_text)
{
    try {
        auto json = nlohmann::json::parse(json_text);
        Capability capability;
        capability.m_windows = json.at("windows").get<std::vector<std::string>>();
        capability.m_origins = json.at("origins").get<std::vector<std::string>>();
        for (auto& [group, operations] : json.at("groups").items()) {
            auto names = operations.get<std::vector<std::string>>();
            capability.m_granted.insert(names.begin(), names.end());
            capability.m_groups.emplace(group, std::move(names));
        }
        return capability;
    } catch (const nlohmann::json::exception& e) {
        return Error{std::string("capability: ") + e.what()};
    }
}

Result<Capability> Capability::load() { return parse(embedded::capability_json); }

bool Capability::allows_window(std::string_view label) const
{
    return std::ranges::find(m_windows, label) != m_windows.end();
}

bool Capability::allows_origin(std::string_view origin) const
{
    return std::ranges::find(m_origins, origin) != m_origins.end();
}

bool Capability::grants(std::string_view operation) const { return m_granted.contains(operation); }

} // namespace telvy::core
