// What the workspace blocks: visitors' IP and e-mail addresses, and keywords in visitors' messages.
#include "chat/api_error.hpp"
#include "chat/chat_service.hpp"
#include "chat/json_input.hpp"
#include "chat/secrets.hpp"

namespace telvy::chat {

namespace {
// Reads a row selected with entry_columns, whose order the indexes follow. A NULL reason leaves
// the member out of the object.
json entry_record(db::statement& st) {
    json entry = {{"id", st.text(0)},
                  {"kind", st.text(1)},
                  {"value", st.text(2)},
                  {"createdAt", format_timestamp(st.integer(4))}};
    if (auto reason = st.optional_text(3))
        entry["reason"] = *reason;
    return entry;
}
constexpr const char* entry_columns = "id, kind, value, reason, created_at";
} // namespace

json chat_service::list_blacklist(const agent_session& who) {
    auto st = m_db.query(std::string("SELECT ") + entry_columns +
                             " FROM blacklist WHERE workspace_id = ? ORDER BY created_at DESC, id",
                         who.workspace_id);
    json entries = json::array();
    while (st.step())
        entries.push_back(entry_record(st));
    return entries;
}

json chat_service::add_blacklist(const agent_session& who, const json& body) {
    require_object(body);
    auto kind = required_string(body, "kind", 16);
    // The kind must match one of the three names exactly, including case.
    if (kind != "Ip" && kind != "Email" && kind != "Keyword")
        throw bad_request("'kind'는 Ip, Email, Keyword 중 하나여야 합니다");
    auto value = required_text(body, "value", 320);
    auto reason = trim(optional_string(body, "reason", 500).value_or(""));
    if (m_db.query("SELECT 1 FROM blacklist WHERE workspace_id = ? AND kind = ? AND value = ? COLLATE NOCASE",
                   who.workspace_id, kind, value)
            .step())
        throw conflict("이미 차단 목록에 있습니다");
    auto id = new_id("bl_");
    m_db.run(
        "INSERT INTO blacklist (id, workspace_id, kind, value, reason, created_at) VALUES (?, ?, ?, ?, ?, ?)",
        id, who.workspace_id, kind, value, reason.empty() ? std::nullopt : std::optional<std::string>(reason),
        now());
    auto st = m_db.query(std::string("SELECT ") + entry_columns + " FROM blacklist WHERE id = ?", id);
    st.step();
    return entry_record(st);
}

void chat_service::remove_blacklist(const agent_session& who, const std::string& id) {
    // run returns the number of deleted rows. Zero means the caller's workspace has no such entry,
    // which includes an id belonging to another workspace.
    if (m_db.run("DELETE FROM blacklist WHERE workspace_id = ? AND id = ?", who.workspace_id, id) == 0)
        throw not_found("차단 항목을 찾을 수 없습니다");
}

} // namespace telvy::chat
