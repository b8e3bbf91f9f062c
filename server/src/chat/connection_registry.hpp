#pragma once
// The hub connections that the chat logic knows, and the routing of its events to them.
#include "chat/event_sink.hpp"
#include "hub/hub_service.hpp"

#include <map>
#include <string>
#include <vector>

namespace telvy::chat {

struct hub_member {
    enum class kind { agent, visitor } role;
    std::string workspace_id;
    std::string id;                            // the agent's or the visitor's id
    std::vector<std::string> allowed_site_ids; // agents only; empty: every site
};

class connection_registry : public event_sink {
  public:
    // Events are dropped until a sender is attached (the transport layer exists).
    void attach(hub::hub_sender* sender) { m_sender = sender; }

    void add(const hub::connection_id& id, hub_member member);
    void remove(const hub::connection_id& id);
    const hub_member* find(const hub::connection_id& id) const;
    void send(const hub::connection_id& id, const std::string& target, const nlohmann::json& arguments);

    void to_agents(const std::string& workspace_id, const std::string& site_id, const std::string& target,
                   const nlohmann::json& arguments) override;
    void to_visitor(const std::string& visitor_id, const std::string& target,
                    const nlohmann::json& arguments) override;
    void agent_access_changed(const std::string& agent_id,
                              const std::optional<std::vector<std::string>>& allowed_site_ids) override;

  private:
    hub::hub_sender* m_sender = nullptr;
    std::map<hub::connection_id, hub_member> m_members;
};

} // namespace telvy::chat
