// The workspace's agent accounts.
#include "chat/account_rules.hpp"
#include "chat/api_error.hpp"
#include "chat/conversation_row.hpp"
#include "chat/json_input.hpp"
#include "chat/secrets.hpp"

namespace telvy::chat {

namespace {
// Turns one row selected with agent_columns into the API's agent object. The column indexes follow
// that list's order, so both must change together.
json agent_record(db::statement& st) {
    return {{"id", st.text(0)},
            {"email", st.text(1)},
            {"name", st.text(2)},
            {"maxConcurrent", st.integer(3)},
            {"allowedSiteIds", json::parse(st.text(4))},
            {"createdAt", format_timestamp(st.integer(5))}};
}

constexpr const char* agent_columns = "id, email, name, max_concurrent, allowed_site_ids, created_at";

std::int64_t valid_max_concurrent(const json& body, std::int64_t fallback) {
    // A present maxConcurrent must be an integer from 1 to 50. An absent one takes the fallback (5
    // on create, the stored value on update), which is checked against the same range.
    auto value = body.contains("maxConcurrent") ? optional_integer(body, "maxConcurrent") : fallback;
    if (!value || *value < 1 || *value > 50)
        throw bad_request("동시 응대 수는 1부터 50까지입니다");
    return *value;
}

// Every listed id must name a site of this workspace, or the request fails naming that id.
// Duplicates are dropped in first-seen order, so ["a", "b", "a"] is stored as ["a", "b"]. An
// absent list yields an empty one.
std::vector<std::string> valid_site_ids(db::database& db, const std::string& workspace_id, const json& body) {
    auto ids = optional_string_list(body, "allowedSiteIds").value_or(std::vector<std::string>{});
    std::vector<std::string> out;
    for (const auto& id : ids) {
        if (!db.query("SELECT 1 FROM sites WHERE workspace_id = ? AND id = ?", workspace_id, id).step())
            throw bad_request("알 수 없는 사이트입니다: " + id);
        if (std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    }
    return out;
}

std::string display_name(const json& body, const std::string& email) {
    auto name = trim(optional_string(body, "name", 100).value_or(""));
    // A blank name falls back to the e-mail address, as at sign-up.
    return name.empty() ? email : name;
}
} // namespace

json chat_service::list_agents(const agent_session& who) {
    auto st = m_db.query(std::string("SELECT ") + agent_columns +
                             " FROM agents WHERE workspace_id = ? ORDER BY created_at, id",
                         who.workspace_id);
    json agents = json::array();
    while (st.step())
        agents.push_back(agent_record(st));
    return agents;
}

json chat_service::create_agent(const agent_session& who, const json& body) {
    require_object(body);
    auto email = valid_email(body);
    auto password = valid_password(body, true);
    // Validation runs before the duplicate check, so a malformed request gets 400 even when the
    // address is taken.
    auto max_concurrent = valid_max_concurrent(body, 5);
    auto sites = valid_site_ids(m_db, who.workspace_id, body);
    // As at sign-up, the address must be unused in every workspace.
    if (m_db.query("SELECT 1 FROM agents WHERE email = ?", email).step())
        throw conflict("이미 등록된 이메일입니다");
    auto id = new_id("ag_");
    m_db.run(
        "INSERT INTO agents (id, workspace_id, email, name, password_hash, max_concurrent, allowed_site_ids, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        id, who.workspace_id, email, display_name(body, email), hash_password(password), max_concurrent,
        json(sites).dump(), now());
    // The new row is read back so the response has the same shape and formatting as list_agents.
    auto st = m_db.query(std::string("SELECT ") + agent_columns + " FROM agents WHERE id = ?", id);
    st.step();
    return agent_record(st);
}

json chat_service::update_agent(const agent_session& who, const std::string& id, const json& body) {
    require_object(body);
    // Loading max_concurrent first does two things: it confirms the agent belongs to the caller's
    // workspace, and it supplies the fallback when the body omits maxConcurrent.
    auto current = m_db.query("SELECT max_concurrent FROM agents WHERE workspace_id = ? AND id = ?",
                              who.workspace_id, id);
    if (!current.step())
        throw not_found("상담원을 찾을 수 없습니다");
    // An update must resend the e-mail. The password is optional, and an empty or absent one
    // leaves the stored hash unchanged.
    auto email = valid_email(body);
    auto password = valid_password(body, false);
    auto max_concurrent = valid_max_concurrent(body, current.integer(0));
    auto sites = valid_site_ids(m_db, who.workspace_id, body);
    // The agent's own row is excluded, so keeping the current address is not a conflict.
    if (m_db.query("SELECT 1 FROM agents WHERE email = ? AND id <> ?", email, id).step())
        throw conflict("이미 등록된 이메일입니다");
    db::transaction tx(m_db);
    m_db.run("UPDATE agents SET email = ?, name = ?, max_concurrent = ?, allowed_site_ids = ? WHERE id = ?",
             email, display_name(body, email), max_concurrent, json(sites).dump(), id);
    if (!password.empty()) {
        // A new password signs the account out everywhere except in the session that changed it.
        m_db.run("UPDATE agents SET password_hash = ? WHERE id = ?", hash_password(password), id);
        // who.token_digest is the caller's digest, filled in by agent_by_token. When the caller
        // edits another agent, none of that agent's tokens match it, so all of them are deleted.
        m_db.run("DELETE FROM agent_tokens WHERE agent_id = ? AND token_hash <> ?", id, who.token_digest);
    }
    tx.commit();
    // Sent after commit, so listeners learn of the new site list only once it is stored.
    m_events.agent_access_changed(id, sites);
    auto st = m_db.query(std::string("SELECT ") + agent_columns + " FROM agents WHERE id = ?", id);
    st.step();
    return agent_record(st);
}

void chat_service::remove_agent(const agent_session& who, const std::string& id) {
    // Refused before any lookup, so an agent cannot remove the account its own session runs on.
    if (id == who.agent_id)
        throw conflict("자기 자신은 삭제할 수 없습니다");
    if (!m_db.query("SELECT 1 FROM agents WHERE workspace_id = ? AND id = ?", who.workspace_id, id).step())
        throw not_found("상담원을 찾을 수 없습니다");
    // Its chats go back to the queue; its tokens go with the account.
    std::vector<std::string> returned;
    // The active conversations are collected before the updates so they can be announced after
    // commit, once they have no assignee.
    auto st = m_db.query("SELECT id FROM conversations WHERE assigned_agent_id = ? AND status = ?", id,
                         status::active);
    while (st.step())
        returned.push_back(st.text(0));
    db::transaction tx(m_db);
    m_db.run("UPDATE conversations SET status = ?, assigned_agent_id = NULL WHERE assigned_agent_id = ? AND "
             "status = ?",
             status::queued, id, status::active);
    // Runs after the requeue and clears the assignee from the agent's remaining conversations in
    // other states, so none still points at the deleted row.
    m_db.run("UPDATE conversations SET assigned_agent_id = NULL WHERE assigned_agent_id = ?", id);
    // Private macros go with the owner; shared ones stay with the workspace.
    m_db.run("DELETE FROM macros WHERE owner_agent_id = ? AND is_shared = 0", id);
    m_db.run("DELETE FROM agents WHERE id = ?", id);
    tx.commit();
    m_events.agent_access_changed(id, std::nullopt);
    // Each conversation is reloaded after commit so the announcement carries its queued state. One
    // that can no longer be found is skipped.
    for (const auto& conversation_id : returned)
        if (auto row = find_conversation(who.workspace_id, conversation_id))
            announce(*row, "ConversationUpdated", json::array({list_item(*row)}));
}

} // namespace telvy::chat
