/*
 * Keeps a map from each hub connection id to the agent or visitor behind it, and routes chat
 * events to the matching connections. Connections are added and removed as they come and go.
 * to_agents filters members by workspace and site access, to_visitor filters by visitor id, and
 * agent_access_changed rewrites or drops an agent's entries. Every delivery goes through send.
 */
#include "chat/connection_registry.hpp"

#include <algorithm>

namespace telvy::chat {

void connection_registry::add(const hub::connection_id& id, hub_member member) {
    // Assigning through operator[] replaces the member already stored under a reused id instead of
    // keeping it.
    m_members[id] = std::move(member);
}

void connection_registry::remove(const hub::connection_id& id) {
    m_members.erase(id);
}

const hub_member* connection_registry::find(const hub::connection_id& id) const {
    auto it = m_members.find(id);
    return it == m_members.end() ? nullptr : &it->second;
}

void connection_registry::send(const hub::connection_id& id, const std::string& target,
                               const nlohmann::json& arguments) {
    if (m_sender)
        m_sender->send(id, target, arguments);
}

void connection_registry::to_agents(const std::string& workspace_id, const std::string& site_id,
                                    const std::string& target, const nlohmann::json& arguments) {
    for (const auto& [id, member] : m_members) {
        if (member.role != hub_member::kind::agent || member.workspace_id != workspace_id)
            continue;
        const auto& allowed = member.allowed_site_ids;
        // An empty list means every site. For example, a list of {"blog"} skips an event for site
        // "default".
        if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), site_id) == allowed.end())
            continue;
        send(id, target, arguments);
    }
}

void connection_registry::to_visitor(const std::string& visitor_id, const std::string& target,
                                     const nlohmann::json& arguments) {
    // Each connection of the visitor gets its own copy, so a visitor with two connections receives
    // the event twice.
    for (const auto& [id, member] : m_members)
        if (member.role == hub_member::kind::visitor && member.id == visitor_id)
            send(id, target, arguments);
}

void connection_registry::agent_access_changed(
    const std::string& agent_id, const std::optional<std::vector<std::string>>& allowed_site_ids) {
    // The loop advances the iterator by hand because erase returns the next iterator. A missing
    // list drops every connection of that agent, while a present list replaces the site list on
    // each of them.
    for (auto it = m_members.begin(); it != m_members.end();) {
        if (it->second.role == hub_member::kind::agent && it->second.id == agent_id) {
            if (!allowed_site_ids) {
                it = m_members.erase(it);
                continue;
            }
            it->second.allowed_site_ids = *allowed_site_ids;
        }
        ++it;
    }
}

} // namespace telvy::chat
