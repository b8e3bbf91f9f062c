// Saved replies: shared ones for the whole workspace, personal ones for their owner.
#include "chat/api_error.hpp"
#include "chat/chat_service.hpp"
#include "chat/json_input.hpp"
#include "chat/secrets.hpp"

namespace telvy::chat {

namespace {
// The column order fixes the indices that macro_record reads, from 0 for id to 6 for updated_at.
constexpr const char* macro_columns = "id, owner_agent_id, shortcut, title, body, is_shared, updated_at";
// Macros an agent sees: the shared ones and its own.
constexpr const char* visible = "workspace_id = ?1 AND (is_shared = 1 OR owner_agent_id = ?2)";

// isMine is true only when the macro has an owner and that owner is the calling agent; a null
// owner gives ownerAgentId null and isMine false.
json macro_record(db::statement& st, const std::string& agent_id) {
    auto owner = st.optional_text(1);
    return {{"id", st.text(0)},
            {"ownerAgentId", owner ? json(*owner) : json(nullptr)},
            {"shortcut", st.text(2)},
            {"title", st.text(3)},
            {"body", st.text(4)},
            {"isShared", st.integer(5) != 0},
            {"isMine", owner && *owner == agent_id},
            {"updatedAt", format_timestamp(st.integer(6))}};
}

struct macro_fields {
    std::string shortcut, title, body;
    bool is_shared;
};

// Shortcut and body are stored as sent, not trimmed, but a value that is only whitespace is
// rejected; title defaults to empty and isShared to false, with limits of 64, 200 and 4000 bytes.
macro_fields valid_macro(const json& body) {
    require_object(body);
    auto shortcut = required_string(body, "shortcut", 64);
    auto text = required_string(body, "body", 4000);
    if (trim(shortcut).empty() || trim(text).empty())
        throw bad_request("단축어와 본문은 필수입니다");
    return {shortcut, optional_string(body, "title", 200).value_or(""), text,
            optional_bool(body, "isShared").value_or(false)};
}
} // namespace

json chat_service::list_macros(const agent_session& who) {
    // Ties on the case-insensitive shortcut are broken by id, so the order stays stable.
    auto st = m_db.query(std::string("SELECT ") + macro_columns + " FROM macros WHERE " + visible +
                             " ORDER BY shortcut COLLATE NOCASE, id",
                         who.workspace_id, who.agent_id);
    json macros = json::array();
    while (st.step())
        macros.push_back(macro_record(st, who.agent_id));
    return macros;
}

json chat_service::create_macro(const agent_session& who, const json& body) {
    auto fields = valid_macro(body);
    auto id = new_id("mac_");
    m_db.run(
        "INSERT INTO macros (id, workspace_id, owner_agent_id, shortcut, title, body, is_shared, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        id, who.workspace_id, who.agent_id, fields.shortcut, fields.title, fields.body, fields.is_shared,
        now());
    // The row is read back so the response has the same shape as each entry of list_macros.
    auto st = m_db.query(std::string("SELECT ") + macro_columns + " FROM macros WHERE id = ?", id);
    st.step();
    return macro_record(st, who.agent_id);
}

json chat_service::update_macro(const agent_session& who, const std::string& id, const json& body) {
    auto fields = valid_macro(body);
    // The visible clause uses ?1 and ?2, so workspace_id and agent_id are bound first and the
    // other values run from ?3 to id at ?8. Because only visible rows can match, any agent of the
    // workspace can edit a shared macro, while a personal one matches only for its owner; every
    // other id updates no row and reports not found.
    if (m_db.run(
            std::string(
                "UPDATE macros SET shortcut = ?3, title = ?4, body = ?5, is_shared = ?6, updated_at = ?7 "
                "WHERE id = ?8 AND ") +
                visible,
            who.workspace_id, who.agent_id, fields.shortcut, fields.title, fields.body, fields.is_shared,
            now(), id) == 0)
        throw not_found("매크로를 찾을 수 없습니다");
    auto st = m_db.query(std::string("SELECT ") + macro_columns + " FROM macros WHERE id = ?", id);
    st.step();
    return macro_record(st, who.agent_id);
}

void chat_service::remove_macro(const agent_session& who, const std::string& id) {
    // The same visible filter applies, with id at ?3, so deletion follows the same rule as
    // update_macro.
    if (m_db.run(std::string("DELETE FROM macros WHERE id = ?3 AND ") + visible, who.workspace_id,
                 who.agent_id, id) == 0)
        throw not_found("매크로를 찾을 수 없습니다");
}

} // namespace telvy::chat
