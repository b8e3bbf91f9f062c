#pragma once
// Where the chat logic sends its realtime events; the hub's connection registry implements it.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace telvy::chat {

class event_sink {
  public:
    virtual ~event_sink() = default;
    // To every connected agent of the workspace who may serve the site.
    virtual void to_agents(const std::string& workspace_id, const std::string& site_id,
                           const std::string& target, const nlohmann::json& argument) = 0;
    // To every connection of the visitor.
    virtual void to_visitor(const std::string& visitor_id, const std::string& target,
                            const nlohmann::json& argument) = 0;
    // The agent's site limits changed, or (nullopt) the agent was removed.
    virtual void agent_access_changed(const std::string& agent_id,
                                      const std::optional<std::vector<std::string>>& allowed_site_ids) = 0;
};

} // namespace telvy::chat
