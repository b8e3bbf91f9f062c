// Sign-up, login and token lookup.
#include "chat/account_rules.hpp"
#include "chat/api_error.hpp"
#include "chat/business_hours.hpp"
#include "chat/chat_service.hpp"
#include "chat/json_input.hpp"
#include "chat/secrets.hpp"

namespace telvy::chat {

namespace {
// Builds a URL-style slug. Runs of characters outside a–z and 0–9 collapse into one hyphen,
// leading and trailing hyphens are dropped, and the result is capped at 40 characters. For
// example, "acme store, 2" gives "acme-store-2".
std::string slug_base(const std::string& name) {
    std::string slug;
    for (char c : ascii_lower(name)) {
        bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (word)
            slug += c;
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
        // The cap is checked after each append, so the slug never passes 40 characters; a hyphen
        // left at the cut is trimmed below.
        if (slug.size() >= 40)
            break;
    }
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    // A name with no ASCII letters or digits, such as one written only in Hangul, leaves nothing
    // and falls back to "workspace".
    return slug.empty() ? "workspace" : slug;
}
} // namespace

chat_service::chat_service(db::database& db, event_sink& events, clock_fn now)
    : m_db(db), m_events(events), m_now(std::move(now)) {}

// Only the token's digest is stored. The raw token is handed to the client once, and
// agent_by_token digests whatever token it is shown to find the row.
std::string chat_service::issue_agent_token(const std::string& agent_id) {
    auto token = new_token("tva_");
    m_db.run("INSERT INTO agent_tokens (token_hash, agent_id, created_at) VALUES (?, ?, ?)",
             token_digest(token), agent_id, now());
    return token;
}

chat_service::new_workspace chat_service::create_workspace(const std::string& workspace_name,
                                                           const std::string& owner_email,
                                                           const std::string& owner_name,
                                                           const std::string& password,
                                                           const std::optional<std::string>& wanted_slug) {
    // The check has no workspace filter, so an address used in any workspace counts as taken.
    if (m_db.query("SELECT 1 FROM agents WHERE email = ?", owner_email).step())
        throw conflict("이미 등록된 이메일입니다");
    // A requested slug is used as given; otherwise one is derived from the workspace name.
    auto base = wanted_slug.value_or(slug_base(workspace_name));
    auto slug = base;
    // Numbers the base until a free slug is found, always appending to the base: if "acme" is
    // taken, "acme-2" is tried, then "acme-3". Without a requested slug, "demo" is treated as
    // taken even when no such row exists.
    for (int n = 2; (!wanted_slug && slug == "demo") ||
                    m_db.query("SELECT 1 FROM workspaces WHERE slug = ?", slug).step();
         ++n)
        slug = base + "-" + std::to_string(n);

    new_workspace made{new_id("ws_"), new_id("ag_"), new_license_key()};
    auto hash = hash_password(password);
    // One timestamp is shared by the workspace, its site and its owner.
    micros t = now();
    // The workspace, its site and its owner are inserted in one transaction that is committed only
    // after all three inserts have run.
    db::transaction tx(m_db);
    m_db.run("INSERT INTO workspaces (id, name, slug, plan, owner_email, business_hours, created_at) "
             "VALUES (?, ?, ?, 'free', ?, ?, ?)",
             made.workspace_id, workspace_name, slug, owner_email, default_business_hours().dump(), t);
    // Every workspace starts with a site whose id is 'default', with an empty allowed-origin list
    // and a widget greeting titled with the workspace name. The bot's after-hours message,
    // pre-chat form and FAQ start empty or disabled.
    m_db.run(
        "INSERT INTO sites (workspace_id, id, name, license_key, allowed_origins, widget, bot, created_at) "
        "VALUES (?, 'default', ?, ?, '[]', ?, ?, ?)",
        made.workspace_id, workspace_name, made.license_key,
        json{{"primaryColor", "#5b3df5"},
             {"position", "br"},
             {"bubbleIcon", "💬"},
             {"greetingTitle", workspace_name},
             {"greetingSubtitle", "무엇을 도와드릴까요?"}}
            .dump(),
        json{{"greetingMessage", "안녕하세요! 무엇을 도와드릴까요?"},
             {"afterHoursMessage", ""},
             {"prechat", {{"enabled", false}, {"intro", ""}, {"submitLabel", ""}, {"fields", json::array()}}},
             {"faq", json::array()}}
            .dump(),
        t);
    // The owner starts with 5 concurrent chats and an empty allowed-site list.
    m_db.run(
        "INSERT INTO agents (id, workspace_id, email, name, password_hash, max_concurrent, allowed_site_ids, "
        "created_at) VALUES (?, ?, ?, ?, ?, 5, '[]', ?)",
        made.agent_id, made.workspace_id, owner_email, owner_name, hash, t);
    tx.commit();
    return made;
}

json chat_service::signup(const json& body) {
    require_object(body);
    auto email = valid_email(body);
    auto password = valid_password(body, true);
    auto workspace_name = required_text(body, "workspaceName", 100);
    auto name = trim(optional_string(body, "name", 100).value_or(""));
    // A blank or absent name falls back to the e-mail address.
    if (name.empty())
        name = email;
    // No slug is passed, so a sign-up can never receive the slug "demo".
    auto made = create_workspace(workspace_name, email, name, password);
    return {{"token", issue_agent_token(made.agent_id)},
            {"agentId", made.agent_id},
            {"name", name},
            {"workspaceId", made.workspace_id},
            {"licenseKey", made.license_key}};
}

json chat_service::login(const json& body) {
    require_object(body);
    // Login only trims the e-mail instead of running valid_email on it, and the lookup below is an
    // exact match on that string.
    auto email = trim(required_string(body, "email", 254));
    auto password = required_string(body, "password", 1024);
    auto st = m_db.query("SELECT id, name, password_hash FROM agents WHERE email = ?", email);
    // An unknown address and a wrong password give the same 401 message, so the response does not
    // tell which of the two failed.
    if (!st.step() || !verify_password(st.text(2), password))
        throw api_error(401, "이메일 또는 비밀번호가 올바르지 않습니다");
    auto agent_id = st.text(0);
    // Each successful login adds a new token row for the agent.
    return {{"token", issue_agent_token(agent_id)}, {"agentId", agent_id}, {"name", st.text(1)}};
}

std::optional<agent_session> chat_service::agent_by_token(const std::string& token) {
    // An empty token yields no session without touching the database.
    if (token.empty())
        return std::nullopt;
    auto digest = token_digest(token);
    auto st = m_db.query("SELECT a.workspace_id, a.id, a.name, a.allowed_site_ids FROM agent_tokens t "
                         "JOIN agents a ON a.id = t.agent_id WHERE t.token_hash = ?",
                         digest);
    if (!st.step())
        return std::nullopt;
    // The digest is kept in the session so that update_agent can tell the caller's own token from
    // the others when a password change signs the account out. allowed_site_ids is stored as a
    // JSON array of strings.
    return agent_session{st.text(0), st.text(1), st.text(2), digest,
                         json::parse(st.text(3)).get<std::vector<std::string>>()};
}

std::optional<visitor_session> chat_service::visitor_by_token(const std::string& token) {
    if (token.empty())
        return std::nullopt;
    auto st = m_db.query("SELECT v.workspace_id, v.site_id, v.id FROM visitor_tokens t "
                         "JOIN visitors v ON v.id = t.visitor_id WHERE t.token_hash = ?",
                         token_digest(token));
    if (!st.step())
        return std::nullopt;
    return visitor_session{st.text(0), st.text(1), st.text(2)};
}

// Looks up an agent without a token, as the hub does on connect and on every call. The session's
// token digest is therefore left empty.
std::optional<agent_session> chat_service::agent_by_id(const std::string& agent_id) {
    auto st =
        m_db.query("SELECT workspace_id, id, name, allowed_site_ids FROM agents WHERE id = ?", agent_id);
    if (!st.step())
        return std::nullopt;
    return agent_session{st.text(0), st.text(1), st.text(2), "",
                         json::parse(st.text(3)).get<std::vector<std::string>>()};
}

std::optional<visitor_session> chat_service::visitor_by_id(const std::string& visitor_id) {
    auto st = m_db.query("SELECT workspace_id, site_id, id FROM visitors WHERE id = ?", visitor_id);
    if (!st.step())
        return std::nullopt;
    return visitor_session{st.text(0), st.text(1), st.text(2)};
}

} // namespace telvy::chat
