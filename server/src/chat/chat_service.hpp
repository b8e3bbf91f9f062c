#pragma once
// The chat server's logic: accounts, conversations, visitors, settings and the bot. Every method that
// takes a session reads and changes only that session's workspace. Failures throw api_error.
#include "chat/event_sink.hpp"
#include "chat/sessions.hpp"
#include "chat/timestamps.hpp"
#include "db/sqlite.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <variant>

namespace telvy::chat {

using json = nlohmann::json;

// Where a visitor's request comes from.
struct visitor_origin {
    std::string ip;
    std::string origin; // the Origin header, empty when absent
};

// The outcome of an agent's message: the stored message, or the reason it was refused.
struct send_rejected {
    std::string reason;
};
using send_outcome = std::variant<json, send_rejected>;

class chat_service {
  public:
    chat_service(db::database& db, event_sink& events, clock_fn now = system_now);

    // Accounts
    json signup(const json& body);
    json login(const json& body);
    std::optional<agent_session> agent_by_token(const std::string& token);
    std::optional<visitor_session> visitor_by_token(const std::string& token);
    std::optional<agent_session> agent_by_id(const std::string& agent_id);
    std::optional<visitor_session> visitor_by_id(const std::string& visitor_id);

    // Conversations, for agents
    json list_conversations(const agent_session& who, std::optional<micros> before, int limit);
    json conversation_detail(const agent_session& who, const std::string& id);
    json claim(const agent_session& who, const std::string& id);
    send_outcome agent_send(const agent_session& who, const std::string& conversation_id,
                            const std::string& text);
    void close_conversation(const agent_session& who, const std::string& id);
    void agent_typing(const agent_session& who, const std::string& conversation_id, bool is_typing);
    json visitor_detail(const agent_session& who, const std::string& visitor_id);
    json add_note(const agent_session& who, const std::string& visitor_id, const json& body);

    // Settings
    json workspace(const agent_session& who);
    json update_workspace(const agent_session& who, const json& body);
    json list_sites(const agent_session& who);
    json site(const agent_session& who, const std::string& id);
    json upsert_site(const agent_session& who, const std::string& id, const json& body);
    void remove_site(const agent_session& who, const std::string& id);
    json list_agents(const agent_session& who);
    json create_agent(const agent_session& who, const json& body);
    json update_agent(const agent_session& who, const std::string& id, const json& body);
    void remove_agent(const agent_session& who, const std::string& id);
    json list_macros(const agent_session& who);
    json create_macro(const agent_session& who, const json& body);
    json update_macro(const agent_session& who, const std::string& id, const json& body);
    void remove_macro(const agent_session& who, const std::string& id);
    json list_blacklist(const agent_session& who);
    json add_blacklist(const agent_session& who, const json& body);
    void remove_blacklist(const agent_session& who, const std::string& id);
    json business_hours(const agent_session& who);
    json update_business_hours(const agent_session& who, const json& body);

    // Visitor API
    json widget_config(const std::string& license_key, const visitor_origin& from);
    json start_visitor(const json& body, const visitor_origin& from);
    json visitor_post_message(const visitor_session& who, const json& body, const visitor_origin& from);
    json visitor_messages(const visitor_session& who);
    void visitor_draft(const visitor_session& who, const json& body);
    void visitor_typing(const visitor_session& who, const json& body);
    void update_visitor(const visitor_session& who, const json& body);

    // Creates a workspace with its owner, site `default` and default hours; used by sign-up and the demo.
    struct new_workspace {
        std::string workspace_id, agent_id, license_key;
    };
    // Without a slug, one is made from the name; the slug "demo" is kept for the demo workspace.
    new_workspace create_workspace(const std::string& workspace_name, const std::string& owner_email,
                                   const std::string& owner_name, const std::string& password,
                                   const std::optional<std::string>& slug = std::nullopt);

    db::database& db() { return m_db; }
    micros now() const { return m_now(); }

    // A stored conversation (defined in conversation_row.hpp).
    struct conversation_row;

  private:
    std::optional<conversation_row> find_conversation(const std::string& workspace_id, const std::string& id);
    conversation_row visible_conversation(const agent_session& who, const std::string& id);
    json list_item(const conversation_row& row);
    json append_message(conversation_row& row, const std::string& sender_type, const std::string& sender_id,
                        const std::optional<std::string>& sender_name, const std::string& body);
    void announce(const conversation_row& row, const std::string& target, const json& argument);
    std::optional<std::string> assign_to(const agent_session& who, conversation_row& row);
    conversation_row open_conversation(const visitor_session& who);
    json site_row(const std::string& workspace_id, const std::string& id);
    bool is_blocked(const std::string& workspace_id, const std::string& kind, const std::string& value);
    void check_visitor_allowed(const std::string& workspace_id, const std::string& ip,
                               const std::optional<std::string>& email);
    std::string issue_agent_token(const std::string& agent_id);

    db::database& m_db;
    event_sink& m_events;
    clock_fn m_now;
};

} // namespace telvy::chat
