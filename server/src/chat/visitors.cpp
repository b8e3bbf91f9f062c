// The visitor API: what the widget calls, and the bot and blacklist that act on visitors.
#include "chat/api_error.hpp"
#include "chat/bot.hpp"
#include "chat/business_hours.hpp"
#include "chat/conversation_row.hpp"
#include "chat/json_input.hpp"
#include "chat/secrets.hpp"

namespace telvy::chat {

namespace {
// Byte limit for a visitor's message body and for a draft, enforced before anything is stored or
// relayed.
constexpr std::size_t max_message_bytes = 8000;

// Makes IPv4 peers compare equal however they connected. A value that starts with ::ffff: and
// contains a dot loses its 7-character prefix and keeps its dotted IPv4 form; any other value,
// plain IPv6 included, is returned unchanged.
std::string plain_ip(const std::string& ip) {
    // IPv4 peers of a dual-stack socket appear as IPv4-mapped IPv6 addresses.
    if (ip.rfind("::ffff:", 0) == 0 && ip.find('.') != std::string::npos)
        return ip.substr(7);
    return ip;
}

// The members of the bot settings that a visitor's widget needs (the FAQ stays on the server).
json public_bot(const json& bot) {
    // Copies only members that are present, so a missing one is absent from the result rather than
    // null, and no other member reaches the widget.
    json out = json::object();
    for (const char* name : {"greetingMessage", "afterHoursMessage", "prechat"})
        if (bot.contains(name))
            out[name] = bot[name];
    return out;
}
} // namespace

// Checks one value against the workspace blacklist for one kind. An empty value never matches.
// Keywords match as case-insensitive substrings, with empty keywords skipped because they would be
// found in every text. For example, "Spam" blocks "buy SPAMMY pens". Every keyword row is scanned,
// since a substring test cannot be an equality lookup.
bool chat_service::is_blocked(const std::string& workspace_id, const std::string& kind,
                              const std::string& value) {
    if (value.empty())
        return false;
    if (kind == "Keyword") {
        auto text = ascii_lower(value);
        auto st = m_db.query("SELECT value FROM blacklist WHERE workspace_id = ? AND kind = 'Keyword'",
                             workspace_id);
        while (st.step()) {
            auto keyword = ascii_lower(st.text(0));
            if (!keyword.empty() && text.find(keyword) != std::string::npos)
                return true;
        }
        return false;
    }
    // Other kinds must match the whole trimmed value, ignoring ASCII case through COLLATE NOCASE.
    // Ip values go through plain_ip first, so a mapped address matches a plain IPv4 entry.
    auto probe = kind == "Ip" ? plain_ip(value) : trim(value);
    return m_db
        .query("SELECT 1 FROM blacklist WHERE workspace_id = ? AND kind = ? AND value = ? COLLATE NOCASE",
               workspace_id, kind, probe)
        .step();
}

// Throws forbidden when the IP is blacklisted, or when an email is given and that email is
// blacklisted.
void chat_service::check_visitor_allowed(const std::string& workspace_id, const std::string& ip,
                                         const std::optional<std::string>& email) {
    if (is_blocked(workspace_id, "Ip", ip) || (email && is_blocked(workspace_id, "Email", *email)))
        throw forbidden("차단된 방문자입니다");
}

namespace {
struct site_of_key {
    std::string workspace_id, site_id;
    json widget, bot;
};

// Resolves a license key to its site. An unknown key throws not_found, and a disallowed origin
// throws forbidden.
site_of_key site_for_key(db::database& db, const std::string& license_key, const std::string& origin) {
    auto st =
        db.query("SELECT workspace_id, id, allowed_origins, widget, bot FROM sites WHERE license_key = ?",
                 license_key);
    if (!st.step())
        throw not_found("알 수 없는 라이센스 키입니다");
    auto allowed = json::parse(st.text(2));
    // The check runs only when both the origin and the allowed list are non-empty, so an empty
    // list admits any origin. A match must equal a whole entry, ignoring ASCII case.
    if (!origin.empty() && !allowed.empty()) {
        bool ok = false;
        for (const auto& o : allowed)
            ok = ok || ascii_lower(o.get<std::string>()) == ascii_lower(origin);
        if (!ok)
            throw forbidden("이 사이트에서는 위젯을 사용할 수 없습니다");
    }
    return {st.text(0), st.text(1), json::parse(st.text(3)), json::parse(st.text(4))};
}
} // namespace

// The widget's first load: the site id, the widget settings, the visitor-facing bot settings and
// whether the workspace is within business hours right now.
json chat_service::widget_config(const std::string& license_key, const visitor_origin& from) {
    auto site = site_for_key(m_db, license_key, from.origin);
    auto hours = m_db.query("SELECT business_hours FROM workspaces WHERE id = ?", site.workspace_id);
    hours.step();
    bool open = is_within_business_hours(json::parse(hours.text(0)), now());
    return {
        {"siteId", site.site_id}, {"widget", site.widget}, {"bot", public_bot(site.bot)}, {"online", open}};
}

// Registers or resumes a visitor for the license key's site and issues a new token. The reply
// carries the visitor id, the raw token and the visitor's number within the workspace.
json chat_service::start_visitor(const json& body, const visitor_origin& from) {
    require_object(body);
    auto license_key = required_string(body, "licenseKey", 200);
    auto site = site_for_key(m_db, license_key, from.origin);
    auto returning_id = optional_string(body, "visitorId", 100);
    auto name = optional_string(body, "name", 100);
    auto email = optional_string(body, "email", 254);
    auto user_id = optional_string(body, "userId", 200);
    auto current_url = optional_string(body, "currentUrl", 2000);
    auto user_agent = optional_string(body, "userAgent", 1000);
    // Trimming before the blacklist check means the value checked is the value stored.
    if (name)
        name = trim(*name);
    if (email)
        email = trim(*email);
    check_visitor_allowed(site.workspace_id, from.ip, email);

    micros t = now();
    std::string visitor_id;
    std::int64_t number = 0;
    // A returning id is honoured only if it exists in this workspace. Otherwise a new visitor is
    // created.
    if (returning_id) {
        auto st = m_db.query("SELECT id, number FROM visitors WHERE workspace_id = ? AND id = ?",
                             site.workspace_id, *returning_id);
        if (st.step()) {
            visitor_id = st.text(0);
            number = st.integer(1);
        }
    }
    // Number allocation, the visitor row and the token insert commit together; if any of them
    // throws, the destructor rolls them all back.
    db::transaction tx(m_db);
    if (!visitor_id.empty()) {
        // coalesce keeps stored values for fields the request omits; ip and last_seen_at are
        // always overwritten.
        m_db.run("UPDATE visitors SET name = coalesce(?, name), email = coalesce(?, email), "
                 "user_id = coalesce(?, user_id), current_url = coalesce(?, current_url), "
                 "user_agent = coalesce(?, user_agent), ip = ?, last_seen_at = ? WHERE id = ?",
                 name, email, user_id, current_url, user_agent, plain_ip(from.ip), t, visitor_id);
    } else {
        // Takes the next number atomically. If next_visitor_number is 5, the row becomes 6 and
        // RETURNING yields 5, so with the schema default of 1 the first visitor gets number 1.
        auto st =
            m_db.query("UPDATE workspaces SET next_visitor_number = next_visitor_number + 1 WHERE id = ? "
                       "RETURNING next_visitor_number - 1",
                       site.workspace_id);
        st.step();
        number = st.integer(0);
        visitor_id = new_id("vis_");
        m_db.run(
            "INSERT INTO visitors (id, workspace_id, site_id, number, name, email, user_id, current_url, ip, "
            "user_agent, created_at, last_seen_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            visitor_id, site.workspace_id, site.site_id, number, name, email, user_id, current_url,
            plain_ip(from.ip), user_agent, t, t);
    }
    // Only the digest is stored, so the raw token is available only in this reply.
    auto token = new_token("tvv_");
    m_db.run("INSERT INTO visitor_tokens (token_hash, visitor_id, created_at) VALUES (?, ?, ?)",
             token_digest(token), visitor_id, t);
    tx.commit();
    // Agents hear only of resumed visitors, and only after the commit.
    if (returning_id && *returning_id == visitor_id)
        m_events.to_agents(site.workspace_id, site.site_id, "VisitorUpdated",
                           json::array({{{"visitorId", visitor_id}}}));
    return {{"visitorId", visitor_id}, {"visitorToken", token}, {"number", number}};
}

// Inserts a conversation for the visitor: queued within business hours, pending outside them. It
// runs inside the caller's transaction and returns the row re-read through find_conversation.
chat_service::conversation_row chat_service::open_conversation(const visitor_session& who) {
    auto hours = m_db.query("SELECT business_hours FROM workspaces WHERE id = ?", who.workspace_id);
    hours.step();
    bool open = is_within_business_hours(json::parse(hours.text(0)), now());
    auto id = new_id("conv_");
    micros t = now();
    m_db.run("INSERT INTO conversations (id, workspace_id, site_id, visitor_id, status, started_at, "
             "last_message_at, "
             "last_message_sender) VALUES (?, ?, ?, ?, ?, ?, ?, 'System')",
             id, who.workspace_id, who.site_id, who.visitor_id, open ? status::queued : status::pending, t,
             t);
    return *find_conversation(who.workspace_id, id);
}

// Stores the message in the newest conversation that is not closed, opening one if none exists.
// The IP, the stored email and a keyword scan of the text are checked before any write.
json chat_service::visitor_post_message(const visitor_session& who, const json& body,
                                        const visitor_origin& from) {
    require_object(body);
    auto text = required_text(body, "body", max_message_bytes);
    auto email = m_db.query("SELECT email FROM visitors WHERE id = ?", who.visitor_id);
    email.step();
    check_visitor_allowed(who.workspace_id, from.ip, email.optional_text(0));
    if (is_blocked(who.workspace_id, "Keyword", text))
        throw forbidden("금지어가 포함된 메시지는 보낼 수 없습니다");

    auto bot_st =
        m_db.query("SELECT bot FROM sites WHERE workspace_id = ? AND id = ?", who.workspace_id, who.site_id);
    json bot = bot_st.step() ? json::parse(bot_st.text(0)) : json::object();

    db::transaction tx(m_db);
    std::optional<conversation_row> row;
    auto current = m_db.query("SELECT id FROM conversations WHERE visitor_id = ? AND status <> ? "
                              "ORDER BY started_at DESC LIMIT 1",
                              who.visitor_id, status::closed);
    if (current.step())
        row = find_conversation(who.workspace_id, current.text(0));
    // On a new conversation the greeting is appended first, so it precedes the visitor's message
    // in seq order.
    bool opened = !row;
    if (opened) {
        row = open_conversation(who);
        auto greeting = trim(string_member(bot, "greetingMessage"));
        if (!greeting.empty())
            append_message(*row, "System", "bot", std::nullopt, greeting);
    }
    auto message = append_message(*row, "Visitor", who.visitor_id, row->visitor_name, text);
    // The after-hours notice goes only into a conversation that this message opened as pending.
    // The bot's afterHoursMessage wins; the workspace's offlineGreeting is the fallback when it is
    // empty.
    if (opened && row->status == status::pending) {
        auto notice = trim(string_member(bot, "afterHoursMessage"));
        if (notice.empty()) {
            auto hours = m_db.query("SELECT business_hours FROM workspaces WHERE id = ?", who.workspace_id);
            hours.step();
            notice = trim(string_member(json::parse(hours.text(0)), "offlineGreeting"));
        }
        if (!notice.empty())
            append_message(*row, "System", "bot", std::nullopt, notice);
    }
    // An FAQ answer, if faq_reply finds one, comes last.
    if (auto reply = faq_reply(bot, text))
        append_message(*row, "System", "bot", std::nullopt, *reply);
    m_db.run("UPDATE visitors SET last_seen_at = ? WHERE id = ?", now(), who.visitor_id);
    tx.commit();
    announce(*row, "ConversationUpdated", json::array({list_item(*row)}));
    return message;
}

json chat_service::visitor_messages(const visitor_session& who) {
    // (status = 'Closed') sorts open conversations first, newest first, so a closed one is shown
    // only when none is open.
    auto current = m_db.query("SELECT id FROM conversations WHERE visitor_id = ? "
                              "ORDER BY (status = 'Closed'), started_at DESC LIMIT 1",
                              who.visitor_id);
    // A visitor with no conversations gets a null conversation and an empty list.
    if (!current.step())
        return {{"conversation", nullptr}, {"messages", json::array()}};
    auto row = *find_conversation(who.workspace_id, current.text(0));
    json messages = json::array();
    auto st = m_db.query(std::string("SELECT ") + message_columns +
                             " FROM messages WHERE conversation_id = ? ORDER BY seq",
                         row.id);
    while (st.step())
        messages.push_back(message_record(st));
    json conversation = {
        {"id", row.id},
        {"status", row.status},
        {"startedAt", format_timestamp(row.started_at)},
        {"closedAt", row.closed_at ? json(format_timestamp(*row.closed_at)) : json(nullptr)}};
    return {{"conversation", conversation}, {"messages", messages}};
}

// Relays unsent text to agents without storing it. A missing body is sent as an empty draft, and
// with no open conversation nothing is sent.
void chat_service::visitor_draft(const visitor_session& who, const json& body) {
    require_object(body);
    auto draft = optional_string(body, "body", max_message_bytes).value_or("");
    auto current = m_db.query("SELECT id FROM conversations WHERE visitor_id = ? AND status <> ? "
                              "ORDER BY started_at DESC LIMIT 1",
                              who.visitor_id, status::closed);
    if (!current.step())
        return;
    m_events.to_agents(
        who.workspace_id, who.site_id, "Draft",
        json::array({{{"conversationId", current.text(0)}, {"visitorId", who.visitor_id}, {"body", draft}}}));
}

// Relays the typing state for the open conversation, and does nothing when none is open.
void chat_service::visitor_typing(const visitor_session& who, const json& body) {
    require_object(body);
    bool is_typing = required_bool(body, "isTyping");
    auto current = m_db.query("SELECT id FROM conversations WHERE visitor_id = ? AND status <> ? "
                              "ORDER BY started_at DESC LIMIT 1",
                              who.visitor_id, status::closed);
    if (!current.step())
        return;
    m_events.to_agents(who.workspace_id, who.site_id, "Typing",
                       json::array({{{"conversationId", current.text(0)},
                                     {"visitorId", who.visitor_id},
                                     {"who", "visitor"},
                                     {"isTyping", is_typing}}}));
}

// Updates only the fields sent, checking a new email against the blacklist first. Agents are
// always told of the change, and the open conversation's list row is re-announced only when a name
// was sent.
void chat_service::update_visitor(const visitor_session& who, const json& body) {
    require_object(body);
    auto name = optional_string(body, "name", 100);
    auto email = optional_string(body, "email", 254);
    auto user_id = optional_string(body, "userId", 200);
    auto current_url = optional_string(body, "currentUrl", 2000);
    if (name)
        name = trim(*name);
    if (email) {
        email = trim(*email);
        if (is_blocked(who.workspace_id, "Email", *email))
            throw forbidden("차단된 방문자입니다");
    }
    m_db.run("UPDATE visitors SET name = coalesce(?, name), email = coalesce(?, email), "
             "user_id = coalesce(?, user_id), current_url = coalesce(?, current_url), last_seen_at = ? WHERE "
             "id = ?",
             name, email, user_id, current_url, now(), who.visitor_id);
    m_events.to_agents(who.workspace_id, who.site_id, "VisitorUpdated",
                       json::array({{{"visitorId", who.visitor_id}}}));
    if (!name)
        return;
    // The list rows show the visitor's name.
    auto current = m_db.query("SELECT id FROM conversations WHERE visitor_id = ? AND status <> ? "
                              "ORDER BY started_at DESC LIMIT 1",
                              who.visitor_id, status::closed);
    if (current.step())
        if (auto row = find_conversation(who.workspace_id, current.text(0)))
            announce(*row, "ConversationUpdated", json::array({list_item(*row)}));
}

} // namespace telvy::chat
