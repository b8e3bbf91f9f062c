// Conversations as agents see and change them, and the messages they hold.
#include "chat/api_error.hpp"
#include "chat/conversation_row.hpp"
#include "chat/json_input.hpp"
#include "chat/secrets.hpp"

namespace telvy::chat {

namespace {
// Turns a missing time into JSON null instead of a formatted timestamp.
json optional_time(const std::optional<micros>& t) {
    return t ? json(format_timestamp(*t)) : json(nullptr);
}
json optional_text(const std::optional<std::string>& s) {
    return s ? json(*s) : json(nullptr);
}

// Compared with the trimmed body's size in bytes, not characters.
constexpr std::size_t max_message_bytes = 8000;
} // namespace

// Reads the columns by index, so the order must match conversation_columns exactly.
chat_service::conversation_row read_conversation_row(const db::statement& st) {
    chat_service::conversation_row row;
    row.id = st.text(0);
    row.workspace_id = st.text(1);
    row.site_id = st.text(2);
    row.visitor_id = st.text(3);
    row.status = st.text(4);
    row.assigned_agent_id = st.optional_text(5);
    row.started_at = st.integer(6);
    // closed_at stays empty for a NULL column, so an open conversation has no closing time.
    if (!st.is_null(7))
        row.closed_at = st.integer(7);
    row.last_message_at = st.integer(8);
    row.last_message = st.optional_text(9);
    row.last_message_sender = st.text(10);
    row.message_count = st.integer(11);
    row.visitor_name = st.optional_text(12);
    row.visitor_number = st.integer(13);
    return row;
}

// senderName may be NULL in the database and then comes out as JSON null.
json message_record(const db::statement& st) {
    return {{"id", st.text(0)},
            {"conversationId", st.text(1)},
            {"senderType", st.text(2)},
            {"senderId", st.text(3)},
            {"senderName", optional_text(st.optional_text(4))},
            {"body", st.text(5)},
            {"createdAt", format_timestamp(st.integer(6))}};
}

// Filtering by workspace as well as id means an id from another workspace yields nullopt, the same
// as an unknown id.
std::optional<chat_service::conversation_row> chat_service::find_conversation(const std::string& workspace_id,
                                                                              const std::string& id) {
    auto st = m_db.query(std::string("SELECT ") + conversation_columns +
                             " FROM conversations c JOIN visitors v ON v.id = c.visitor_id "
                             "WHERE c.workspace_id = ? AND c.id = ?",
                         workspace_id, id);
    if (!st.step())
        return std::nullopt;
    return read_conversation_row(st);
}

chat_service::conversation_row chat_service::visible_conversation(const agent_session& who,
                                                                  const std::string& id) {
    auto row = find_conversation(who.workspace_id, id);
    // An unknown conversation and one on a site the agent may not serve throw the same not_found,
    // so the two cases look alike to the caller.
    if (!row || !who.may_serve(row->site_id))
        throw not_found("대화를 찾을 수 없습니다");
    return *row;
}

json chat_service::list_item(const conversation_row& row) {
    return {{"id", row.id},
            {"visitorId", row.visitor_id},
            {"visitorName", optional_text(row.visitor_name)},
            {"visitorNumber", row.visitor_number},
            {"status", row.status},
            {"lastMessage", optional_text(row.last_message)},
            {"lastMessageSender", row.last_message_sender},
            {"lastMessageAt", format_timestamp(row.last_message_at)},
            {"siteId", row.site_id},
            {"assignedAgentId", optional_text(row.assigned_agent_id)},
            {"startedAt", format_timestamp(row.started_at)},
            {"closedAt", optional_time(row.closed_at)}};
}

// Reaches only agents of the row's workspace whose site list is empty or contains the row's site.
void chat_service::announce(const conversation_row& row, const std::string& target, const json& argument) {
    m_events.to_agents(row.workspace_id, row.site_id, target, argument);
}

json chat_service::list_conversations(const agent_session& who, std::optional<micros> before, int limit) {
    // The cursor is inclusive: rows that share the cursor's time come again and the client drops the ones it
    // has. last_message_at is kept unique within a workspace (append_message), so no page can stall.
    std::string sql =
        std::string("SELECT ") + conversation_columns +
        " FROM conversations c JOIN visitors v ON v.id = c.visitor_id WHERE c.workspace_id = ?1";
    // The parameters are numbered, so ?2 and ?3 can be left out of the SQL and left unbound while
    // ?4 keeps its number.
    if (before)
        sql += " AND c.last_message_at <= ?2";
    // The agent's site list is bound as one JSON array string, for example ["blog"], and json_each
    // expands it into rows for the IN test.
    if (!who.allowed_site_ids.empty())
        sql += " AND c.site_id IN (SELECT value FROM json_each(?3))";
    // The id DESC tie-breaker gives rows a fixed order even if two of them share a time.
    sql += " ORDER BY c.last_message_at DESC, c.id DESC LIMIT ?4";
    auto st = m_db.prepare(sql);
    st.bind(1, who.workspace_id);
    if (before)
        st.bind(2, *before);
    if (!who.allowed_site_ids.empty())
        st.bind(3, json(who.allowed_site_ids).dump());
    st.bind(4, limit);
    json rows = json::array();
    while (st.step())
        rows.push_back(list_item(read_conversation_row(st)));
    return rows;
}

json chat_service::conversation_detail(const agent_session& who, const std::string& id) {
    auto row = visible_conversation(who, id);
    json messages = json::array();
    // Messages come back in seq order, which is the order they were inserted.
    auto st = m_db.query(std::string("SELECT ") + message_columns +
                             " FROM messages WHERE conversation_id = ? ORDER BY seq",
                         id);
    while (st.step())
        messages.push_back(message_record(st));
    json conversation = list_item(row);
    return {{"conversation", conversation}, {"messages", messages}};
}

json chat_service::append_message(conversation_row& row, const std::string& sender_type,
                                  const std::string& sender_id, const std::optional<std::string>& sender_name,
                                  const std::string& body) {
    // Keep last_message_at strictly increasing within the conversation and unique within the workspace, so
    // that the list's time cursor orders rows totally.
    micros t = std::max(now(), row.last_message_at + 1);
    // The timestamp is moved past any other conversation in the workspace that holds it. For
    // example, with now 1000 and a last message at 1000, t starts at 1001; if another conversation
    // already has 1001, t becomes 1002.
    while (
        m_db.query("SELECT 1 FROM conversations WHERE workspace_id = ? AND last_message_at = ? AND id <> ?",
                   row.workspace_id, t, row.id)
            .step())
        ++t;
    auto id = new_id("msg_");
    m_db.run(
        "INSERT INTO messages (id, conversation_id, sender_type, sender_id, sender_name, body, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        id, row.id, sender_type, sender_id, sender_name, body, t);
    // The conversation's summary columns and its count are updated here to match the inserted
    // message. agent_send wraps this call in a transaction, so both writes commit together.
    m_db.run("UPDATE conversations SET last_message_at = ?, last_message = ?, last_message_sender = ?, "
             "message_count = message_count + 1 WHERE id = ?",
             t, body, sender_type, row.id);
    // The caller's row is updated in place, so a later list_item(row) shows the new last message
    // without another query.
    row.last_message_at = t;
    row.last_message = body;
    row.last_message_sender = sender_type;
    ++row.message_count;
    json message = {{"id", id},
                    {"conversationId", row.id},
                    {"senderType", sender_type},
                    {"senderId", sender_id},
                    {"senderName", optional_text(sender_name)},
                    {"body", body},
                    {"createdAt", format_timestamp(t)}};
    // Both agents and the visitor receive the same message object that is returned to the caller.
    announce(row, "MessageReceived", json::array({message}));
    m_events.to_visitor(row.visitor_id, "MessageReceived", json::array({message}));
    return message;
}

// Returns the reason for a refusal, or nullopt once the agent holds the conversation. The refusal
// is returned rather than thrown, so each caller decides whether to throw it or report it.
std::optional<std::string> chat_service::assign_to(const agent_session& who, conversation_row& row) {
    if (row.status == status::closed)
        return "종료된 대화입니다";
    // An active conversation with no assigned agent, or one already held by this agent, passes
    // without any change.
    if (row.status == status::active) {
        if (row.assigned_agent_id && *row.assigned_agent_id != who.agent_id)
            return "다른 상담원이 응대 중인 대화입니다";
        return std::nullopt;
    }
    auto limit = m_db.query("SELECT max_concurrent FROM agents WHERE id = ?", who.agent_id);
    // If the agent row is missing, the limit is 0, and any count, even 0, then refuses.
    std::int64_t max_concurrent = limit.step() ? limit.integer(0) : 0;
    auto count = m_db.query("SELECT count(*) FROM conversations WHERE assigned_agent_id = ? AND status = ?",
                            who.agent_id, status::active);
    count.step();
    // Example: with max_concurrent 3 and three active conversations, the count 3 >= 3 refuses a
    // fourth.
    if (count.integer(0) >= max_concurrent)
        return "동시 응대 한도(" + std::to_string(max_concurrent) + "건)에 도달했습니다";
    // Moves a queued or pending conversation to active and records the owner. The row is updated
    // in place too, so the caller sees the new status.
    m_db.run("UPDATE conversations SET status = ?, assigned_agent_id = ? WHERE id = ?", status::active,
             who.agent_id, row.id);
    row.status = status::active;
    row.assigned_agent_id = who.agent_id;
    return std::nullopt;
}

json chat_service::claim(const agent_session& who, const std::string& id) {
    auto row = visible_conversation(who, id);
    // changed has to be read before assign_to, because assign_to sets row.status to active.
    bool changed = row.status != status::active;
    if (auto refused = assign_to(who, row))
        throw conflict(*refused);
    // Agents are told about the change only when the conversation has just become active; claiming
    // one already held by this agent sends nothing.
    if (changed)
        announce(row, "ConversationUpdated", json::array({list_item(row)}));
    return list_item(row);
}

send_outcome chat_service::agent_send(const agent_session& who, const std::string& conversation_id,
                                      const std::string& text) {
    // The body is checked before the conversation is looked up, so an empty or oversized text is
    // rejected even for an unknown id.
    auto body = trim(text);
    if (body.empty())
        throw bad_request("빈 메시지는 보낼 수 없습니다");
    if (body.size() > max_message_bytes)
        throw bad_request("메시지가 너무 깁니다");
    auto row = visible_conversation(who, conversation_id);
    if (row.status == status::closed)
        return send_rejected{"종료된 대화입니다"};
    // A queued or pending conversation is claimed for the sender before the message goes in, and a
    // refusal is returned as send_rejected.
    if (row.status != status::active)
        if (auto refused = assign_to(who, row))
            return send_rejected{*refused};
    db::transaction tx(m_db);
    auto message = append_message(row, "Agent", who.agent_id, who.name, body);
    tx.commit();
    // The updated row carries the new status, owner and last message, so agents' lists can refresh
    // from this one event.
    announce(row, "ConversationUpdated", json::array({list_item(row)}));
    return message;
}

void chat_service::close_conversation(const agent_session& who, const std::string& id) {
    auto row = visible_conversation(who, id);
    // Closing an already closed conversation does nothing and sends no events, so the call can be
    // repeated.
    if (row.status == status::closed)
        return;
    micros t = now();
    m_db.run("UPDATE conversations SET status = ?, closed_at = ? WHERE id = ?", status::closed, t, id);
    // Both events carry only the conversation id.
    announce(row, "ConversationClosed", json::array({id}));
    m_events.to_visitor(row.visitor_id, "ConversationClosed", json::array({id}));
}

void chat_service::agent_typing(const agent_session& who, const std::string& conversation_id,
                                bool is_typing) {
    auto row = visible_conversation(who, conversation_id);
    // Typing is not stored. It only goes to the visitor's connections, and nothing is sent for a
    // closed conversation.
    if (row.status == status::closed)
        return;
    m_events.to_visitor(row.visitor_id, "Typing",
                        json::array({{{"conversationId", row.id},
                                      {"who", "agent"},
                                      {"agentId", who.agent_id},
                                      {"name", who.name},
                                      {"isTyping", is_typing}}}));
}

json chat_service::visitor_detail(const agent_session& who, const std::string& visitor_id) {
    auto st = m_db.query(
        "SELECT id, name, number, user_id, current_url, ip, site_id, user_agent, email, created_at, "
        "last_seen_at FROM visitors WHERE workspace_id = ? AND id = ?",
        who.workspace_id, visitor_id);
    // Column 6 is site_id. The access check uses it, so a visitor on a site the agent may not
    // serve looks like an unknown visitor.
    if (!st.step() || !who.may_serve(st.text(6)))
        throw not_found("방문자를 찾을 수 없습니다");
    json visitor = {{"id", st.text(0)},
                    {"displayName", optional_text(st.optional_text(1))},
                    {"number", st.integer(2)},
                    {"userId", optional_text(st.optional_text(3))},
                    {"currentUrl", optional_text(st.optional_text(4))},
                    {"ip", optional_text(st.optional_text(5))},
                    {"siteId", st.text(6)},
                    {"userAgent", optional_text(st.optional_text(7))},
                    {"email", optional_text(st.optional_text(8))},
                    {"createdAt", format_timestamp(st.integer(9))},
                    {"lastSeenAt", format_timestamp(st.integer(10))}};
    json conversations = json::array();
    // The preview is the first Visitor message by seq; the last message is also read as a
    // fallback.
    auto cs = m_db.query(
        "SELECT c.id, c.status, c.started_at, c.message_count, c.closed_at, "
        "(SELECT body FROM messages m WHERE m.conversation_id = c.id AND m.sender_type = 'Visitor' "
        " ORDER BY m.seq LIMIT 1), c.last_message "
        "FROM conversations c WHERE c.visitor_id = ? ORDER BY c.started_at DESC, c.id DESC",
        visitor_id);
    while (cs.step()) {
        auto preview = cs.optional_text(5);
        // A conversation with no visitor message, such as one that holds only System lines, falls
        // back to its last message.
        if (!preview)
            preview = cs.optional_text(6);
        conversations.push_back(
            {{"id", cs.text(0)},
             {"status", cs.text(1)},
             {"startedAt", format_timestamp(cs.integer(2))},
             {"preview", optional_text(preview)},
             {"messageCount", cs.integer(3)},
             {"closedAt", cs.is_null(4) ? json(nullptr) : json(format_timestamp(cs.integer(4)))}});
    }
    json notes = json::array();
    // Notes are listed newest first, and id orders notes that share a time.
    auto ns = m_db.query("SELECT id, body, author_name, created_at FROM notes WHERE visitor_id = ? "
                         "ORDER BY created_at DESC, id",
                         visitor_id);
    while (ns.step())
        notes.push_back({{"id", ns.text(0)},
                         {"body", ns.text(1)},
                         {"authorName", ns.text(2)},
                         {"createdAt", format_timestamp(ns.integer(3))}});
    return {{"visitor", visitor}, {"conversations", conversations}, {"notes", notes}};
}

json chat_service::add_note(const agent_session& who, const std::string& visitor_id, const json& body) {
    require_object(body);
    // required_text reads body from the request object, with 4000 passed as its bound.
    auto text = required_text(body, "body", 4000);
    auto st = m_db.query("SELECT site_id FROM visitors WHERE workspace_id = ? AND id = ?", who.workspace_id,
                         visitor_id);
    // The same site check as visitor_detail runs, so a note cannot be attached to a visitor the
    // agent could not open.
    if (!st.step() || !who.may_serve(st.text(0)))
        throw not_found("방문자를 찾을 수 없습니다");
    auto id = new_id("note_");
    micros t = now();
    m_db.run("INSERT INTO notes (id, visitor_id, author_name, body, created_at) VALUES (?, ?, ?, ?, ?)", id,
             visitor_id, who.name, text, t);
    return {{"id", id}, {"body", text}, {"authorName", who.name}, {"createdAt", format_timestamp(t)}};
}

} // namespace telvy::chat
